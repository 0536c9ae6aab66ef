// The fuzzer's kept inputs replayed through the effect loop, and the keystroke encoding they are
// written in.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/commands.h"
#include "fuzz/key_driver.h"
#include "shell/shell.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

// A file that cannot be opened yields an empty vector, the same as an empty file; the iterators
// read raw characters, so whitespace bytes survive.
std::vector<uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The entries of a fuzzer dictionary: each line's quoted string, with its \\, \" and \xHH
// escapes read; comments and blank lines have none.
std::vector<std::string> dictionary_entries(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::vector<std::string> entries;
  std::string line;
  while (std::getline(f, line)) {
    const std::size_t open = line.find('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos) continue;
    std::string entry;
    for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'x' && i + 3 < line.size()) {
        entry += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        entry += line[++i];
      } else {
        entry += line[i];
      }
    }
    entries.push_back(entry);
  }
  return entries;
}

// The size goes along with the pointer, so zero bytes inside an input count as data.
fuzz::Script decode(const std::string& bytes) {
  return fuzz::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The seeds and every input the fuzzer once crashed or hung on: each must run to its Esc, and
// under the sanitizers without a report.
TEST(FuzzCorpus, KeptFuzzInputsRunThroughToEsc) {
  std::vector<std::filesystem::path> inputs;
  // The iterator does not descend into subdirectories, and it throws if either directory is
  // missing.
  for (const char* dir : {"corpus", "regressions"}) {
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(QV_FUZZ_DIR) / dir)) {
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') inputs.push_back(e.path());
    }
  }
  // Directory order is unspecified; sorting replays the inputs in the same order on each run.
  std::sort(inputs.begin(), inputs.end());
  // Without this an empty list would skip the loop and pass.
  ASSERT_FALSE(inputs.empty()) << "no inputs under " << QV_FUZZ_DIR;
  for (const auto& p : inputs) {
    SCOPED_TRACE(p.string());
    const std::vector<uint8_t> bytes = read_bytes(p);
    const fuzz::Script script = fuzz::decode(bytes.data(), bytes.size());
    fuzz::RunStats stats;
    // An exception fails this input but the loop goes on to the next.
    EXPECT_NO_THROW(stats = fuzz::run_keys(script));
    EXPECT_EQ(stats.last_choice, 27);
    EXPECT_GE(stats.frames, 1u);
    // An upper bound: an empty script, for instance, may take one key at most.
    EXPECT_LE(stats.keys, script.keys.size() + 1);
  }
}

// The fuzzer tries every command key on its own (an entry of one character in keys.dict), and
// the corpus input every_command runs each once, so that the sanitizer build replays them all.
TEST(FuzzCorpus, DictionaryAndEveryCommandInputHoldEveryCommandKey) {
  const std::filesystem::path dir(QV_FUZZ_DIR);
  const std::vector<std::string> entries = dictionary_entries(dir / "keys.dict");
  ASSERT_FALSE(entries.empty()) << "no entries in " << (dir / "keys.dict").string();
  const std::vector<uint8_t> bytes = read_bytes(dir / "corpus" / "every_command");
  const fuzz::Script every = fuzz::decode(bytes.data(), bytes.size());
  for (char k : kCommandKeys) {
    SCOPED_TRACE(std::string("key '") + k + "'");
    EXPECT_NE(std::find(entries.begin(), entries.end(), std::string{k}), entries.end())
        << "fuzz/keys.dict has no entry for the key";
    EXPECT_NE(std::find(every.keys.begin(), every.keys.end(), key_char(static_cast<uint8_t>(k))),
              every.keys.end())
        << "fuzz/corpus/every_command does not type the key";
  }
}

TEST(FuzzCorpus, InputsDecodeIntoADisplayAndKeystrokes) {
  struct Case {
    const char* name;
    // Inputs holding a zero byte give their length, since a plain literal would end there.
    // Literals are split after a hex escape where the next letter could be read as another hex
    // digit.
    std::string bytes;
    int16_t driver, mode;
    std::vector<Keystroke> head;  // the first keys
    // In the run cases a count byte n below 0x80 gives n + 1 keys (0x07 gives 8); from 0x80 up the
    // counts fit (n - 127) * 512, so 0xc0 gives 65 * 512 = 33280.
    std::size_t count;            // how many keys in all
  };
  const Keystroke c = key_char('C');
  const Case cases[] = {
      {"empty input", std::string(), VGA, VGAHI, {}, 0},
      {"EGA", std::string("\x00", 1), EGA, EGAHI, {}, 0},
      {"VGA 350 lines", "\x01", VGA, VGAMED, {}, 0},
      {"display byte taken mod 3", "\x05", VGA, VGAHI, {}, 0},
      {"characters",
       "\x02"
       "ab",
       VGA,
       VGAHI,
       {key_char('a'), key_char('b')},
       2},
      {"extended key", std::string("\x02\x00H", 3), VGA, VGAHI, {key_extended(72)}, 1},
      {"extended key cut off", std::string("\x02q\x00", 3), VGA, VGAHI, {key_char('q')}, 1},
      {"short run",
       "\x02\xff"
       "C\x07",
       VGA,
       VGAHI,
       {c, c},
       8},
      {"long run",
       "\x02\xff"
       "C\x80",
       VGA,
       VGAHI,
       {c},
       512},
      {"longest run, cut at the key limit",
       "\x02\xff"
       "C\xff",
       VGA,
       VGAHI,
       {c},
       std::min<std::size_t>(65536, fuzz::kMaxKeys)},
      {"run of 33,280",
       "\x02\xff"
       "X\xc0",
       VGA,
       VGAHI,
       {key_char('X')},
       33280},
      {"run of an extended key",
       std::string("\x02\xff\x00Q\x01", 5),
       VGA,
       VGAHI,
       {key_extended(81), key_extended(81)},
       2},
      {"run cut off",
       "\x02"
       "a\xff"
       "C",
       VGA,
       VGAHI,
       {key_char('a')},
       1},
      {"runs stop at the key limit",
       "\x02\xff.\xff\xff.\xff\xff.\xff",
       VGA,
       VGAHI,
       {},
       fuzz::kMaxKeys},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const fuzz::Script s = decode(k.bytes);
    EXPECT_EQ(s.driver, k.driver);
    EXPECT_EQ(s.mode, k.mode);
    // Fatal, so that the loop below cannot index past the end of the keys.
    ASSERT_EQ(s.keys.size(), k.count);
    for (std::size_t i = 0; i < k.head.size(); ++i) EXPECT_EQ(s.keys[i], k.head[i]) << "key " << i;
  }
}

}  // namespace
}  // namespace qv::test
