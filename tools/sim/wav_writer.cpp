/*
 * Streams samples behind a 44-byte header that is written twice. The constructor writes it with
 * zero sizes to reserve the space, write appends samples and counts their bytes, and the
 * destructor rewrites it from that count.
 */
#include "tools/sim/wav_writer.h"

#include <cstring>

#include "tools/sim/sim_error.h"

namespace {
void put32(unsigned char* at, uint32_t value) {
  // Low byte first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
void put16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}
}  // namespace

WavWriter::WavWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
  // A throw here skips the destructor, so fclose never gets a null file.
  if (!file_) throw SimInputError(path + ": cannot write the WAV file");
  writeHeader();
}

WavWriter::~WavWriter() {
  writeHeader();  // now with the final sizes
  std::fclose(file_);
}

void WavWriter::write(const int16_t* samples, int frames) {
  // WAV is little-endian, as is every machine the game runs on.
  std::fwrite(samples, sizeof(int16_t) * 2, static_cast<size_t>(frames), file_);
  dataBytes_ += static_cast<uint64_t>(frames) * 4;
}

void WavWriter::writeHeader() {
  const uint32_t data = dataBytes_ > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<uint32_t>(dataBytes_);
  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, 36 + data);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);  // PCM
  put16(header + 22, 2);  // stereo
  put32(header + 24, 44100);
  put32(header + 28, 44100 * 4);
  put16(header + 32, 4);
  put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, data);
  // On the first call this is 0, and the file stays at byte 44, where samples begin; later the old
  // position is restored.
  const long end = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  if (end > 0) std::fseek(file_, end, SEEK_SET);
}
