// The Windows screensaver: its command line as Windows writes it, and its settings kept in the
// registry (under Wine's registry when the suite runs there).

#include <windows.h>

#include <string>
#include <vector>

#include "platform/winsaver/scr_command.h"
#include "platform/winsaver/settings.h"
#include "support/fixture.h"

namespace qv::test {
namespace {

using winsaver::ScrCommand;
using Kind = ScrCommand::Kind;

TEST(WinsaverTest, CommandLineAsWindowsWritesIt) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    Kind kind;
    uintptr_t window;
  };
  // A bad window number spoils /p, which ends as kNone, but not /c, which still opens the settings
  // with window 0. 65540 lies above 65535, so a window number cut to 16 bits would come out as 4
  // and fail.
  const Case cases[] = {
      {"nothing: the settings", {}, Kind::kSettings, 0},
      {"/s", {"/s"}, Kind::kScreen, 0},
      {"/S in capitals", {"/S"}, Kind::kScreen, 0},
      {"-s", {"-s"}, Kind::kScreen, 0},
      {"/p and the window apart", {"/p", "1234"}, Kind::kPreview, 1234},
      {"/p:window", {"/p:65540"}, Kind::kPreview, 65540},
      {"/p without a window", {"/p"}, Kind::kNone, 0},
      {"/p with no number", {"/p", "x12"}, Kind::kNone, 0},
      {"/p 0", {"/p", "0"}, Kind::kNone, 0},
      {"/c", {"/c"}, Kind::kSettings, 0},
      {"/c:owner", {"/c:4242"}, Kind::kSettings, 4242},
      {"/c with no number for its owner", {"/c:abc"}, Kind::kSettings, 0},
      {"/a, a password", {"/a", "12"}, Kind::kNone, 0},
      {"unknown letter", {"/x"}, Kind::kNone, 0},
      {"a word", {"screen"}, Kind::kNone, 0},
      {"letter run on", {"/saver"}, Kind::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The program's name comes first, as main gets it, so the case without arguments still passes
    // a count of 1.
    std::vector<const char*> argv = {"quorvane.scr"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string why;
    const ScrCommand got =
        winsaver::parse_scr_command(static_cast<int>(argv.size()), argv.data(), &why);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.window, c.window);
    // A reason is wanted exactly when the kind is kNone: "/p 0" has to give one, "/c:abc" must
    // not.
    EXPECT_EQ(why.empty(), c.kind != Kind::kNone) << why;
  }
}

// The settings' key, emptied before and after each test.
class WinsaverSettingsTest : public ::testing::Test {
 protected:
  // The result is not looked at, since the key may well be absent, as it is before a test that
  // stores nothing.
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane"); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane"); }

  // Writes a raw DWORD past save_settings, so a test can store what the program itself would not.
  // It returns void because ASSERT_EQ needs that; a failed assertion leaves put alone, not the
  // test that called it.
  static void put(const wchar_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Quorvane\\Screensaver", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
};

TEST_F(WinsaverSettingsTest, NoneStoredGiveTheDefaults) {
  const winsaver::Settings s = winsaver::load_settings();
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.draw_mode, 0);
  EXPECT_EQ(s.clear_every, 60);
  EXPECT_FALSE(s.automatic);
  EXPECT_FALSE(s.reduce_flashing);
}

TEST_F(WinsaverSettingsTest, StoredSettingsAreReadBack) {
  // In order: mode, draw mode, clearing interval, automatic, reduced flashing. Each differs from
  // its default, so a field lost on the way shows as a failure.
  const winsaver::Settings stored{1, 5, 86400, true, true};
  ASSERT_TRUE(winsaver::save_settings(stored));
  const winsaver::Settings s = winsaver::load_settings();
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.draw_mode, 5);
  EXPECT_EQ(s.clear_every, 86400);
  EXPECT_TRUE(s.automatic);
  EXPECT_TRUE(s.reduce_flashing);
}

// A value set by hand (regedit, a script) out of range is taken as no value: the default.
TEST_F(WinsaverSettingsTest, ValuesOutOfRangeTakeTheDefault) {
  // The draw mode and the interval are one above the values the test before this one stores and
  // reads back, 5 and 86400.
  put(L"DisplayMode", 4);
  put(L"DrawMode", 6);
  put(L"ClearEvery", 86401);
  put(L"Automatic", 2);
  put(L"ReduceFlashing", 2);
  winsaver::Settings s = winsaver::load_settings();
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.draw_mode, 0);
  EXPECT_EQ(s.clear_every, 60);
  EXPECT_FALSE(s.automatic);
  EXPECT_FALSE(s.reduce_flashing);

  // A check of the upper end alone, made on a signed number, would let this through. The other bad
  // values stay in the key, as only these two are overwritten.
  put(L"DisplayMode", 0xFFFFFFFF);  // -1 as a DWORD
  put(L"ClearEvery", 0);
  s = winsaver::load_settings();
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.clear_every, 0) << "0 is never, a setting of its own";
}

}  // namespace
}  // namespace qv::test
