// The page's address as a run, and back (link.h).

#include "platform/web/link.h"

#include <charconv>
#include <cstdio>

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

// `text` written as an address holds it, after `out`: letters, digits and a few marks as they
// are, every other byte as %XX ('+', '&', '=' and '#' among them, which would end or change the
// value).
void append_encoded(std::string* out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') ||
                       std::string_view("-._~:!*()/?@,").find(c) != std::string_view::npos;
    if (plain) {
      *out += c;
    } else {
      const char escaped[3] = {'%', kHex[byte >> 4], kHex[byte & 15]};
      out->append(escaped, 3);
    }
  }
}

void complain(LinkRun* run, std::string_view name, std::string_view value,
              const std::string& want) {
  run->complaints.push_back("quorvane: the link's " + std::string(name) + "=" + shown(value) +
                            " is left out: " + want);
}

void read_value(LinkRun* run, std::string_view name, const std::string& value) {
  if (name == "mode") {
    static constexpr std::string_view kNames[] = {"ega", "vga350", "vga480"};
    static constexpr std::string_view kNumbers[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
      if (value == kNames[i] || value == kNumbers[i]) {
        run->mode = i + 1;
        return;
      }
    }
    complain(run, name, value, "ega, vga350, vga480, or 1, 2, 3");
  } else if (name == "seed") {
    uint32_t seed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, seed);
    if (value.empty() || error != std::errc{} || stop != end) {
      complain(run, name, value, "a whole number from 0 to 4294967295");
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
    std::string want;
    if (!given_keys::parse_timed(value, &run->at, &want)) complain(run, name, value, want);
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
    // The run's names are plain words, never written %XX.
    const std::size_t eq = part.find('=');
    read_value(&run, part.substr(0, eq),
               eq == std::string_view::npos ? std::string() : decoded(part.substr(eq + 1)));
  }
  return run;
}

std::string write_link(const LinkRun& run) {
  std::string out;
  const auto add = [&out](std::string_view name, std::string_view value) {
    if (!out.empty()) out += '&';
    out += name;
    out += '=';
    append_encoded(&out, value);
  };
  char number[16];
  if (run.mode != 0) {
    std::snprintf(number, sizeof number, "%d", run.mode);
    add("mode", number);
  }
  if (run.seeded) {
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(run.seed));
    add("seed", number);
  }
  if (!run.keys.empty()) add("keys", run.keys);
  // The characters of one moment in one value; an extended key in one of its own.
  for (std::size_t i = 0; i < run.at.size();) {
    const int64_t moment = run.at[i].after_ns;
    std::string value = given_keys::seconds_text(moment);
    if ((run.at[i].key & 0xFF) == 0) {
      std::snprintf(number, sizeof number, "#%d", run.at[i].key >> 8);
      add("at", value + number);
      ++i;
      continue;
    }
    value += ':';
    for (; i < run.at.size() && run.at[i].after_ns == moment && (run.at[i].key & 0xFF) != 0; ++i) {
      value += static_cast<char>(run.at[i].key & 0xFF);
    }
    add("at", value);
  }
  return out;
}

bool types_keys(const LinkRun& run) {
  return !run.keys.empty() || !run.at.empty();
}

}  // namespace qv::web
