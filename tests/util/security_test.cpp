#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "engine/util/file_directories.h"
#include "engine/util/security.h"
#include "tests/support/temp_dirs.h"

using testsupport::read_file;
using testsupport::settings_dir;
using testsupport::temp_dir;
using testsupport::write_file;

namespace {
const std::string lang_key = "test language key, not the real one";
const std::string text = "hello=Merhaba dünya\ngoodbye=Güle güle\n";
}  // namespace

TEST(FileEncrypt, EncipheredFileReadsAsNoTextAndIsNeverEncipheredTwice) {
  temp_dir dir;
  const std::string path = (dir / "tr.lng").string();
  write_file(path, text);
  ASSERT_EQ(file_get_contents(path, "r", "utf-8"), text);

  ASSERT_TRUE(file_encrypt(path, lang_key));
  const std::string once = read_file(path);
  EXPECT_EQ(once.find("Merhaba"), std::string::npos);
  EXPECT_EQ(file_get_contents(path, "r", "utf-8"), "");  // start-up skips it

  ASSERT_TRUE(file_encrypt(path, lang_key));
  EXPECT_EQ(read_file(path), once);

  EXPECT_EQ(file_decrypt(path, lang_key), text);
  EXPECT_EQ(file_decrypt(path, "another key"), std::nullopt);
}

// Each file is enciphered under a fresh nonce: two files of the same text
// under the same key share nothing an eavesdropper can compare (with one
// nonce for all, equal texts would give equal files and any two files the
// same keystream, which undoes the cipher for both).
TEST(FileEncrypt, EqualTextsGiveUnrelatedFiles) {
  temp_dir dir;
  const std::string first = (dir / "tr.lng").string();
  const std::string second = (dir / "de.lng").string();
  const std::string other_text(text.size(), 'x');
  const std::string third = (dir / "fr.lng").string();
  write_file(first, text);
  write_file(second, text);
  write_file(third, other_text);
  for (const std::string& path : {first, second, third}) ASSERT_TRUE(file_encrypt(path, lang_key));

  const std::string a = read_file(first);
  const std::string b = read_file(second);
  const std::string c = read_file(third);
  EXPECT_NE(a, b);
  // The bodies after the common header: their difference is not the
  // difference of the clear texts.
  const std::size_t header = a.size() - text.size() - 16;  // 16: the tag
  std::size_t same_as_clear = 0;
  const auto byte = [](const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); };
  for (std::size_t i = 0; i < text.size(); ++i)
    same_as_clear += (byte(a, header + i) ^ byte(c, header + i)) == (byte(text, i) ^ byte(other_text, i));
  EXPECT_LT(same_as_clear, text.size() / 2) << "the two files share one keystream";
  EXPECT_EQ(file_decrypt(first, lang_key), text);
  EXPECT_EQ(file_decrypt(second, lang_key), text);
  EXPECT_EQ(file_decrypt(third, lang_key), other_text);
}

// A language file enciphered by an earlier build of this version opens:
// the stored format (header, nonce, box) does not drift with the code.
TEST(FileEncrypt, AFileEncipheredBeforeStillOpens) {
  const std::string stored(
      "\xFF\x4B\x4C\x56\x45\x4E\x43\x01\x0F\xE1\xA4\xF6\x57\xDF\x20\xFD"
      "\xE9\x78\x8E\x66\xDA\x07\xBB\xD2\xFE\xD7\x99\xEF\xDF\x5E\x38\x3C"
      "\x0E\x58\x0E\xC0\x80\xA1\x7E\xBB\xE2\x2F\x8D\x5C\xFC\xD7\x2A\x75"
      "\x20\xCE\x93\x6D\x9D\x1B\x93\xC3\x49\x3D\xB5\x84\xF3\x53",
      62);
  temp_dir dir;
  const std::string path = (dir / "tr.lng").string();
  write_file(path, stored);
  EXPECT_EQ(file_decrypt(path, lang_key), "hello=Merhaba\n");
  ASSERT_TRUE(file_encrypt(path, lang_key));
  EXPECT_EQ(read_file(path), stored) << "taken for a plain file and enciphered again";
}

TEST(FileEncrypt, PlainDamagedOrMissingFilesDoNotDecipher) {
  temp_dir dir;
  const std::string path = (dir / "en.lng").string();
  write_file(path, text);
  EXPECT_EQ(file_decrypt(path, lang_key), std::nullopt);  // plain

  ASSERT_TRUE(file_encrypt(path, lang_key));
  std::string damaged = read_file(path);
  damaged[damaged.size() / 2] ^= 0x01;
  write_file(path, damaged);
  EXPECT_EQ(file_decrypt(path, lang_key), std::nullopt);

  write_file(path, damaged.substr(0, 12));  // cut inside the header
  EXPECT_EQ(file_decrypt(path, lang_key), std::nullopt);

  EXPECT_EQ(file_decrypt((dir / "none.lng").string(), lang_key), std::nullopt);
  EXPECT_FALSE(file_encrypt((dir / "none.lng").string(), lang_key));
}

// A language file that cannot be read is a failure, and it stays as it was
// (not replaced by an enciphered empty file).
TEST(FileEncrypt, UnreadableFileFailsAndStaysAsItWas) {
  temp_dir dir;
  const std::string path = (dir / "de.lng").string();
  write_file(path, text);
  {
    testsupport::unreadable locked(path);
    EXPECT_FALSE(file_encrypt(path, lang_key));
  }
  EXPECT_EQ(read_file(path), text);
}

TEST(StringHash, IsSha256) {
  EXPECT_EQ(string_hash("abc", 2, false),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(string_hash("", 2, false),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(string_hash("abc", 2, true).size(), 32u);
  EXPECT_NE(string_hash("message of the day", 2, false), string_hash("message of the day.", 2, false));
  EXPECT_THROW(string_hash("abc", 1, false), std::invalid_argument);
}

TEST(PasswordAtRest, RoundTripWithAPrivateKeyFile) {
  settings_dir settings;
  const std::string stored = protect_password("s3cret pass");
  EXPECT_EQ(stored.rfind("protected1:", 0), 0u);
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(unprotect_password(stored), "s3cret pass");

  const auto key = settings / "brellworks/kalvora/password.key";
  ASSERT_TRUE(std::filesystem::exists(key));
  EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  EXPECT_EQ(protect_password(""), "");
  EXPECT_EQ(unprotect_password(""), "");
  EXPECT_EQ(unprotect_password("clear from an old version"), "clear from an old version");
}

TEST(PasswordAtRest, ForeignKeyOrDamageReadsAsEmpty) {
  settings_dir settings;
  const std::string stored = protect_password("s3cret pass");
  EXPECT_EQ(unprotect_password("protected1:%%%not base64"), "");
  EXPECT_EQ(unprotect_password("protected1:AAAA"), "");

  // Another user's or computer's key.
  write_file(settings / "brellworks/kalvora/password.key", std::string(32, '\x42'));
  EXPECT_EQ(unprotect_password(stored), "");

  std::filesystem::remove(settings / "brellworks/kalvora/password.key");
  EXPECT_EQ(unprotect_password(stored), "");
  EXPECT_FALSE(std::filesystem::exists(settings / "brellworks/kalvora/password.key"));
}

// A key file that is there but cannot be read is never replaced: a new key
// would turn every stored password into "".
TEST(PasswordAtRest, UnreadableKeyFailsAndIsKept) {
  settings_dir settings;
  const std::string stored = protect_password("s3cret pass");
  const auto key = settings / "brellworks/kalvora/password.key";
  const std::string before = read_file(key);
  {
    testsupport::unreadable locked(key);
    EXPECT_THROW(protect_password("other"), std::runtime_error);
    EXPECT_EQ(unprotect_password(stored), "");
  }
  EXPECT_EQ(read_file(key), before);
  EXPECT_EQ(unprotect_password(stored), "s3cret pass");
}

