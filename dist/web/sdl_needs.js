// SDL's own JavaScript calls these two of emscripten's library functions;
// emscripten pulls them in for its own SDL port only, so the browser build
// names them here (through DEFAULT_LIBRARY_FUNCS_TO_INCLUDE).
mergeInto(LibraryManager.library, {
  torvak_sdl_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  torvak_sdl_needs: function() {},
});
