# Writes the bytes of a file into a C++ source, so the file ships inside the
# program: cmake -DINPUT=file -DOUTPUT=source.cpp -DHEADER=declaring.h
# -DNAME=qualified::name -P tools/embed_file.cmake
# defines NAME[] and NAMESize, as declared in HEADER.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated at build time from ${INPUT}.\n"
  "#include \"${HEADER}\"\n\n"
  "const uint8_t ${NAME}[] = {\n${bytes}\n};\n"
  "const size_t ${NAME}Size = ${size};\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
