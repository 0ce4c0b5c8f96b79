// A small, deterministic mutation driver for libFuzzer-style entry points, so that every parser's
// fuzz target runs in the ordinary test run (under the sanitizers) without clang's libFuzzer.
//
//   fuzz_<name> [--cases N] [--seconds T] [--seed S] <seed file or folder>...
//
// Each seed input runs as it is, then up to N mutated inputs run: bit flips, byte changes, truncations,
// duplicated and removed ranges, boundary values written over 1, 2 or 4 bytes, and splices of two
// seeds. With --seconds the mutated inputs stop once T seconds have passed since the start (the seeds
// always run in full); the inputs are the same sequence either way, only cut shorter on a slow machine.
// A crash or a sanitizer report fails the run; the last input is saved first as
// "<program>.crash-input" in the working folder (the fuzz programs share one when CTest runs them side
// by side), so it can be replayed.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

struct Rng {
  uint64_t state;
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
};

bool readFile(const std::string& path, Bytes& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + got);
  std::fclose(f);
  return true;
}

void collectSeeds(const std::string& path, std::vector<Bytes>& seeds) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "fuzz: seed %s not found\n", path.c_str());
    std::exit(2);
  }
  if (S_ISDIR(st.st_mode)) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      }
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) collectSeeds(path + "/" + name, seeds);
    return;
  }
  Bytes bytes;
  if (readFile(path, bytes)) seeds.push_back(std::move(bytes));
}

Bytes mutate(const Bytes& input, const std::vector<Bytes>& seeds, Rng& rng) {
  Bytes out = input;
  const int rounds = 1 + static_cast<int>(rng.below(4));
  for (int r = 0; r < rounds; ++r) {
    switch (rng.below(8)) {
      case 0:  // flip a bit
        if (!out.empty()) out[rng.below(out.size())] ^= static_cast<uint8_t>(1u << rng.below(8));
        break;
      case 1:  // random byte
        if (!out.empty()) out[rng.below(out.size())] = static_cast<uint8_t>(rng.next());
        break;
      case 2:  // truncate
        out.resize(rng.below(out.size() + 1));
        break;
      case 3: {  // boundary value over 1, 2 or 4 bytes
        static const uint32_t kValues[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                           0xFFFFFFFFu};
        size_t width = size_t(1) << rng.below(3);
        if (out.size() >= width) {
          size_t at = rng.below(out.size() - width + 1);
          uint32_t v = kValues[rng.below(sizeof kValues / sizeof kValues[0])];
          for (size_t i = 0; i < width; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
        }
        break;
      }
      case 4: {  // remove a range
        if (!out.empty()) {
          size_t at = rng.below(out.size());
          size_t len = 1 + rng.below(std::min<size_t>(16, out.size() - at));
          out.erase(out.begin() + at, out.begin() + at + len);
        }
        break;
      }
      case 5: {  // duplicate a range
        if (!out.empty() && out.size() < (1u << 20)) {
          size_t at = rng.below(out.size());
          size_t len = 1 + rng.below(std::min<size_t>(32, out.size() - at));
          Bytes piece(out.begin() + at, out.begin() + at + len);
          out.insert(out.begin() + rng.below(out.size() + 1), piece.begin(), piece.end());
        }
        break;
      }
      case 6: {  // splice with another seed
        const Bytes& other = seeds[rng.below(seeds.size())];
        if (!other.empty()) {
          size_t cut = rng.below(out.size() + 1);
          size_t from = rng.below(other.size());
          out.resize(cut);
          out.insert(out.end(), other.begin() + from, other.end());
        }
        break;
      }
      default:  // insert random bytes
        for (size_t n = 1 + rng.below(8); n > 0; --n) {
          out.insert(out.begin() + rng.below(out.size() + 1), static_cast<uint8_t>(rng.next()));
        }
        break;
    }
  }
  return out;
}

std::string crashInputName;  // "<program>.crash-input"

void saveLastInput(const Bytes& input) {
  if (FILE* f = std::fopen(crashInputName.c_str(), "wb")) {
    if (!input.empty()) std::fwrite(input.data(), 1, input.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  const std::string program = argv[0];
  crashInputName = program.substr(program.find_last_of('/') + 1) + ".crash-input";
  long cases = 2000;
  double seconds = 0;  // no time bound
  uint64_t seed = 0x5EED5EEDull;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--cases" && i + 1 < argc) {
      cases = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::strtod(argv[++i], nullptr);
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      collectSeeds(arg, seeds);
    }
  }
  if (seeds.empty()) seeds.push_back({});
  const char* env = std::getenv("RACING_FUZZ_CASES");
  if (env) cases = std::strtol(env, nullptr, 10);

  for (const Bytes& input : seeds) {
    saveLastInput(input);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  const auto outOfTime = [&] {
    return seconds > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds;
  };
  Rng rng{seed | 1};
  long ran = 0;
  for (; ran < cases && !outOfTime(); ++ran) {
    Bytes input = mutate(seeds[rng.below(seeds.size())], seeds, rng);
    saveLastInput(input);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::remove(crashInputName.c_str());
  std::printf("fuzz: %zu seeds and %ld of %ld mutated inputs ran clean\n", seeds.size(), ran, cases);
  return 0;
}
