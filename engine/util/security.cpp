/*
 * Enciphers language files and the stored account password, and computes SHA-256 digests, all with
 * libsodium. The two ciphers keep separate keys: the file key is derived from a string the caller
 * passes, the password key is random and lives in a file of its own. Both put a fresh random nonce
 * in front of the sealed bytes, so opening needs nothing but the key. Each path runs need_sodium()
 * before its first libsodium call, directly or through the function that fetches its key, and new
 * code must keep that order.
 */
#include "engine/util/security.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include <sodium.h>

#include "engine/util/atomic_file.h"
#include "engine/util/constants.h"
#include "engine/util/file_directories.h"

namespace {

// When the start fails, the exception leaves the once_flag unset, so a later call tries again.
void need_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  });
}

const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// ---- language files -------------------------------------------------------

// 0xFF never occurs in UTF-8, so the header alone keeps an enciphered file
// from reading as text.
constexpr std::string_view file_magic{"\xFFKLVENC\x01", 8};
// An enciphered file is laid out as header (8 bytes), nonce (24), ciphertext as long as the text,
// and tag (16); a text of 100 bytes gives a file of 148.
constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;

using file_key = std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;

file_key derive_file_key(const std::string& key) {
  need_sodium();
  file_key k{};
  // An unkeyed hash as long as the cipher key: a language key of any length gives 32 bytes, and
  // the same string gives the same key again, so nothing needs storing.
  crypto_generichash(k.data(), k.size(), bytes(key), key.size(), nullptr, 0);
  return k;
}

// substr stops at the end of short data, so a file of fewer than 8 bytes simply compares unequal.
bool is_enciphered(std::string_view data) { return data.substr(0, file_magic.size()) == file_magic; }

// ---- password at rest -----------------------------------------------------

constexpr std::string_view protected_prefix = "protected1:";
using password_key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::string key_file_path() { return DIRECTORY_APPDATA() + "/brellworks/kalvora/password.key"; }

// Reads the per-user key; makes it when there is none (or it is damaged)
// and `create` is true. No value when there is no usable key.
std::optional<password_key> load_password_key(bool create) {
  need_sodium();
  const std::string path = key_file_path();
  std::string data;
  std::string error;
  // A key that is there but cannot be read is not replaced: every password
  // protected with it would read as "" from then on.
  const file_read found = read_file(path, data, &error, read_limit::small);
  if (found == file_read::unreadable || found == file_read::too_large) {
    if (!create) return std::nullopt;
    throw std::runtime_error("password key: cannot read " + error);
  }
  password_key key{};
  // The length is the sole check on the content; data of any other size counts as no key.
  if (data.size() == key.size()) {
    std::memcpy(key.data(), data.data(), key.size());
    return key;
  }
  // A caller that wants to open a password gains nothing from a new key, which could not open what
  // an older one sealed.
  if (!create) return std::nullopt;
  const std::string folder = DIRECTORY_APPDATA() + "/brellworks/kalvora";
  directory_create(DIRECTORY_APPDATA() + "/brellworks");
  directory_create(folder);
  randombytes_buf(key.data(), key.size());
  const std::string raw(reinterpret_cast<const char*>(key.data()), key.size());
  // The key has to be on disk before it is returned; otherwise a password could be sealed under a
  // key that is gone after this run.
  if (!write_file_atomic(path, raw, 0600, &error))
    throw std::runtime_error("password key: " + error);
  return key;
}

}  // namespace

std::string enciphered_text(const std::string& plain, const std::string& key) {
  const file_key k = derive_file_key(key);
  std::string out(file_magic);
  // Sized in full before the pointers into it are taken, since a later growth could move the
  // buffer and leave them dangling.
  out.resize(file_magic.size() + nonce_size + plain.size() + tag_size);
  auto* nonce = reinterpret_cast<unsigned char*>(out.data() + file_magic.size());
  // Drawn anew for each call, so enciphering the same text twice gives different bytes. 24 bytes
  // are enough to pick nonces at random without keeping a counter.
  randombytes_buf(nonce, nonce_size);
  unsigned long long written = 0;
  // The header is authenticated too, so a changed header fails like a
  // changed body.
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      reinterpret_cast<unsigned char*>(out.data() + file_magic.size() + nonce_size), &written,
      bytes(plain), plain.size(), bytes(file_magic), file_magic.size(), nullptr, nonce, k.data());
  // `written` counts the ciphertext together with its tag.
  out.resize(file_magic.size() + nonce_size + written);
  return out;
}

bool file_encrypt(const std::string& path, const std::string& key) {
  std::string plain;
  std::string error;
  switch (read_file(path, plain, &error, read_limit::language)) {
    case file_read::ok:
      break;
    case file_read::missing:
      std::cerr << "file_encrypt: no file " << path << '\n';
      return false;
    case file_read::unreadable:
    case file_read::too_large:
      std::cerr << "file_encrypt: cannot read " << error << '\n';
      return false;
  }
  // Just the header is looked at, so a file enciphered under a different key also counts as done.
  if (is_enciphered(plain)) return true;
  if (write_file_atomic(path, enciphered_text(plain, key), 0644, &error)) return true;
  std::cerr << "file_encrypt: " << error << '\n';
  return false;
}

std::optional<std::string> file_decrypt(const std::string& path, const std::string& key) {
  const std::string data = file_get_contents(path, "rb", "", read_limit::language);
  // The shortest valid file has 48 bytes and holds an empty text. Without the size check, the
  // subtractions below would wrap around to huge sizes.
  if (!is_enciphered(data) || data.size() < file_magic.size() + nonce_size + tag_size)
    return std::nullopt;
  const file_key k = derive_file_key(key);
  const auto* nonce = bytes(data) + file_magic.size();
  const auto* box = nonce + nonce_size;
  const std::size_t box_size = data.size() - file_magic.size() - nonce_size;
  std::string plain(box_size - tag_size, '\0');
  unsigned long long plain_size = 0;
  // The tag covers header and ciphertext, so another key and changed bytes both fail here and
  // cannot be told apart.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()),
                                                 &plain_size, nullptr, box, box_size,
                                                 bytes(file_magic), file_magic.size(), nonce,
                                                 k.data()) != 0)
    return std::nullopt;
  plain.resize(plain_size);
  return plain;
}

std::string string_hash(const std::string& text, int method, bool binary) {
  if (method != 2) throw std::invalid_argument("string_hash: only method 2 (SHA-256) exists");
  need_sodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), bytes(text), text.size());
  if (binary) return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
  // sodium_bin2hex also writes a terminating NUL: 32 bytes need 65 characters, and the last is
  // dropped below.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

std::string protect_password(const std::string& clear) {
  if (clear.empty()) return "";
  // Dereferenced without a test because, with `create` true, load_password_key either returns a
  // key or throws.
  const password_key key = *load_password_key(true);

  // Holds nonce (24), tag (16) and ciphertext in that order. A password of 8 bytes gives 48 bytes
  // here, 64 base64 characters, and 75 with the prefix.
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(clear), clear.size(), nonce,
                        key.data());

  const std::size_t b64_size =
      sodium_base64_encoded_len(sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string b64(b64_size, '\0');
  sodium_bin2base64(b64.data(), b64.size(), bytes(sealed), sealed.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  b64.resize(b64_size - 1);  // the terminating NUL
  return std::string(protected_prefix) + b64;
}

namespace {

// `damaged` means the text is not valid base64 or is too short. `other_key` means there is no
// usable key or the box does not open, which includes altered bytes that still decode.
enum class opened { ok, damaged, other_key };

// Opens a value in the protected form (the caller has checked the prefix).
opened open_protected(const std::string& stored, std::string& clear) {
  need_sodium();
  const std::string_view b64 = std::string_view(stored).substr(protected_prefix.size());

  // Decoding base64 shortens it, so a buffer as long as the text is large enough.
  std::string sealed(b64.size(), '\0');
  std::size_t sealed_size = 0;
  // With no ignore set and no end pointer, any stray character, even a blank or line break, makes
  // the decoding fail.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(sealed.data()), sealed.size(), b64.data(),
                        b64.size(), nullptr, &sealed_size, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      sealed_size < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return opened::damaged;
  const auto key = load_password_key(false);
  const auto* nonce = bytes(sealed);
  const std::size_t box_size = sealed_size - crypto_secretbox_NONCEBYTES;
  // Resized before the box is opened, so `clear` holds a meaningful value only when the result is
  // `ok`.
  clear.assign(box_size - crypto_secretbox_MACBYTES, '\0');
  if (!key || crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                         nonce + crypto_secretbox_NONCEBYTES, box_size, nonce,
                                         key->data()) != 0)
    return opened::other_key;
  return opened::ok;
}

bool is_protected(const std::string& stored) {
  // compare() copes with a value shorter than the prefix, which is then unequal.
  return stored.compare(0, protected_prefix.size(), protected_prefix) == 0;
}

}  // namespace

std::string unprotect_password(const std::string& stored) {
  if (!is_protected(stored)) return stored;
  std::string clear;
  switch (open_protected(stored, clear)) {
    case opened::ok:
      return clear;
    case opened::damaged:
      std::cerr << "settings: the stored password is damaged; it reads as empty\n";
      return "";
    case opened::other_key:
      std::cerr << "settings: the stored password was protected for another user or computer; "
                   "it reads as empty\n";
      return "";
  }
  return "";
}

std::string protect_password_keeping(const std::string& clear, const std::string& stored) {
  std::string opened_clear;
  // The order matters: is_protected must pass before open_protected, which cuts the prefix off
  // unchecked. An empty password skips both and is stored as "".
  if (!clear.empty() && is_protected(stored) && open_protected(stored, opened_clear) == opened::ok &&
      opened_clear == clear)
    return stored;
  // Also reached when the key file cannot be read: the opening above then fails quietly, and this
  // call throws.
  return protect_password(clear);
}
