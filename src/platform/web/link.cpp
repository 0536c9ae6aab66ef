// The page's address as a run, and back (link.h).

#include "platform/web/link.h"

#include <charconv>

#include "platform/core/shown.h"

namespace qv::web {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query's value as the browser's own reading of an address gives it: '+' is a space, %XX the
// byte XX, and a '%' that no two hex digits follow is itself.
std::string decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
               hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Written as an address holds it: letters, digits and a few marks as they are, every other byte
// as %XX ('+', '&', '=' and '#' among them, which would end or change the value).
std::string encoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || std::string_view("-._~:!*()/?@,").find(c) !=
                                                           std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

void complain(LinkRun* run, std::string_view name, std::string_view value, const std::string& want) {
  run->complaints.push_back("quorvane: the link's " + std::string(name) + "=" +
                            shown(value) + " is left out: " + want);
}

void read_value(LinkRun* run, std::string_view name, const std::string& value) {
  if (name == "mode") {
    static constexpr std::string_view kNames[] = {"ega", "vga350", "vga480"};
    for (int i = 0; i < 3; ++i) {
      if (value == kNames[i] || value == std::to_string(i + 1)) {
        run->mode = i + 1;
        return;
      }
    }
    complain(run, name, value, "want ega, vga350, vga480, or 1, 2, 3; the display question is asked");
  } else if (name == "seed") {
    uint32_t seed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seed);
    if (value.empty() || error != std::errc{} || stop != end) {
      complain(run, name, value, "want a whole number from 0 to 4294967295; the clock seeds the run");
      return;
    }
    run->seeded = true;
    run->seed = seed;
  } else if (name == "keys") {
    for (const char c : value) {
      if (!given_keys::typable(static_cast<unsigned char>(c))) {
        complain(run, name, value, "no key gives '" + shown(std::string(1, c)) + "'");
        return;
      }
    }
    run->keys = value;
  } else if (name == "at") {
    given_keys::Timed t;
    std::string want;
    if (!given_keys::parse_timed(value, &t, &want)) {
      complain(run, name, value, "want " + want);
      return;
    }
    run->at.push_back(std::move(t));
  }
}

}  // namespace

LinkRun read_link(std::string_view query) {
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  LinkRun run;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const std::size_t eq = part.find('=');
    const std::string name = decoded(part.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? "" : decoded(part.substr(eq + 1));
    read_value(&run, name, value);
  }
  return run;
}

std::string write_link(const LinkRun& run) {
  std::string out;
  const auto add = [&out](std::string_view name, std::string_view value) {
    if (!out.empty()) out += '&';
    out += name;
    out += '=';
    out += encoded(value);
  };
  if (run.mode != 0) add("mode", std::to_string(run.mode));
  if (run.seeded) add("seed", std::to_string(run.seed));
  if (!run.keys.empty()) add("keys", run.keys);
  for (const given_keys::Timed& t : run.at) {
    const std::string moment = given_keys::seconds_text(t.after_ns);
    std::string chars;
    for (const Keystroke k : t.keys) {
      const auto ch = static_cast<char>(k & 0xFF);
      if (ch != 0) {
        chars += ch;
        continue;
      }
      if (!chars.empty()) add("at", moment + ":" + chars);
      chars.clear();
      add("at", moment + "#" + std::to_string(k >> 8));
    }
    if (!chars.empty()) add("at", moment + ":" + chars);
  }
  return out;
}

bool types_keys(const LinkRun& run) {
  return !run.keys.empty() || !run.at.empty();
}

}  // namespace qv::web
