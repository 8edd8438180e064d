#pragma once

// The sound pack: one file holding named sounds, enciphered and
// authenticated so that a wrong key or a damaged file is always detected.
//
// Layout (integers little-endian):
//   "KVSNDPK1"                       magic, 8 bytes
//   nonce (24) | u32 n | index box    the index, sealed with the magic as
//                                     associated data
//   entry boxes                       each: nonce (24) | sealed file, with
//                                     the magic and the entry's name as
//                                     associated data, so entries cannot be
//                                     swapped or renamed
// A sealed box is XChaCha20-Poly1305 (libsodium, IETF form): plaintext plus
// a 16-byte tag. The index plaintext is u32 count, then per entry: u16 name
// length, name, u64 offset of its box in the file, u64 plaintext size.
// The cipher key is BLAKE2b-256 of the pack key text, keyed with a fixed
// label so it is used for nothing else.

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A name may be looked up in the pack: not empty, at most 255 bytes, no
// "/", "\\", ".." or control characters. Names come from the server and are
// never paths.
bool valid_sound_name(std::string_view name);

std::array<unsigned char, 32> derive_pack_key(const std::string& key_text);

class sound_pack {
 public:
  // Opens and checks the pack. Throws std::runtime_error with a message for
  // the player's log: missing file, not a pack, wrong key or damaged,
  // truncated.
  sound_pack(const std::string& path, const std::string& key_text);
  ~sound_pack();
  sound_pack(const sound_pack&) = delete;
  sound_pack& operator=(const sound_pack&) = delete;

  bool contains(const std::string& name) const { return index_.count(name) != 0; }
  // The file stored under `name`. Throws std::runtime_error when it is
  // missing or its box does not authenticate. Safe from several threads.
  std::vector<unsigned char> read(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  struct entry {
    unsigned long long offset = 0;
    unsigned long long size = 0;
  };
  int fd_ = -1;
  std::string path_;
  std::array<unsigned char, 32> key_{};
  std::map<std::string, entry> index_;
};

// Writes a pack of (name, contents) pairs to `path` (through a temporary
// file renamed into place). Throws std::runtime_error on a bad name or a
// write failure.
void write_sound_pack(const std::string& path,
                      const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files,
                      const std::string& key_text);
