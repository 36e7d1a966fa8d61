// Streams 16-bit stereo 44100 Hz samples into a WAV file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
 public:
  // Throws SimInputError when the file cannot be created.
  explicit WavWriter(const std::string& path);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void write(const int16_t* samples, int frames);

 private:
  void writeHeader();

  std::FILE* file_;
  uint64_t dataBytes_ = 0;
};
