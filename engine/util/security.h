#pragma once

#include <optional>
#include <string>

// Language files are enciphered in place with XChaCha20-Poly1305 under a key
// derived from the language key with BLAKE2b. An enciphered file starts with
// a binary header whose first byte (0xFF) never occurs in UTF-8, so it never
// reads as UTF-8 text and is never enciphered twice.
//
// Enciphers the file in place (atomically). A file that is enciphered
// already is left alone. True when the file is enciphered afterwards; false
// (with one line on stderr) when it cannot be read or written.
bool file_encrypt(const std::string& path, const std::string& key);

// The clear text of a file that file_encrypt enciphered with the same key;
// no value for a missing or plain file, another key or damaged content.
std::optional<std::string> file_decrypt(const std::string& path, const std::string& key);

// SHA-256 of the text. method selects the digest; 2 (SHA-256) is the only
// one offered, any other value throws std::invalid_argument. binary false
// gives 64 lower-case hexadecimal digits, true the 32 raw bytes.
std::string string_hash(const std::string& text, int method = 2, bool binary = false);

// The account password at rest: libsodium secretbox under a random per-user
// key kept in the 0600 file "password.key" of the settings folder
// (DIRECTORY_APPDATA + "/brellworks/kalvora"), made on first use.
//
// The protected text form: "protected1:" followed by base64 of nonce and box.
// The empty password stays "". Throws std::runtime_error when the key file
// cannot be made or read (the password is then not stored at all); a key
// file that exists but cannot be read is never replaced.
std::string protect_password(const std::string& clear);
// The clear password. A value without the protected form is a clear password
// stored by an earlier version and comes back unchanged; a protected value
// that cannot be opened (another user's or computer's key, damage) gives "".
std::string unprotect_password(const std::string& stored);
// The protected form of `clear` to store where `stored` is now: `stored`
// itself when it is a protected form that opens to `clear` with this user's
// key, so an unchanged password keeps its stored text (each protect_password
// draws a fresh nonce); otherwise protect_password(clear), which may throw.
std::string protect_password_keeping(const std::string& clear, const std::string& stored);

// The enciphered form of `plain` that file_encrypt would write, made in
// memory, so a file can reach its name already enciphered.
std::string enciphered_text(const std::string& plain, const std::string& key);
