/*
 * Writes named sounds into one sealed pack file and reads them back one at a time. Packing checks
 * and seals each file, works out where its box will land, then seals the index and hands over the
 * whole image in one write. Opening reverses this for the index alone: header, key check, then a
 * bounds check of each entry, leaving a name-to-position map. The sounds stay on disk until read()
 * fetches, authenticates and deciphers a box through the descriptor the pack keeps open. Key
 * derivation comes first on both paths, because it also initialises libsodium for the calls that
 * follow.
 */
#include "engine/sound/sound_pack.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "engine/util/atomic_file.h"

namespace {

constexpr char magic[8] = {'K', 'V', 'S', 'N', 'D', 'P', 'K', '1'};
constexpr std::size_t nonce_size = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_size = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Magic, index nonce and u32 box length: 8 + 24 + 4 = 36 bytes before the index box.
constexpr std::size_t header_size = sizeof magic + nonce_size + 4;
// One sound file may not be larger than this; guards allocations made from
// sizes read out of the file.
constexpr unsigned long long max_entry_size = 1ull << 31;
constexpr char key_label[] = "kalvora sound pack key v1";

// May run repeatedly: sodium_init returns 1 when the library is already initialised, and only a
// negative result is a failure.
void init_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

void put_u16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(v & 0xff);
  out.push_back((v >> 8) & 0xff);
}
void put_u32(std::vector<unsigned char>& out, unsigned long v) {
  for (int i = 0; i < 4; ++i) out.push_back((v >> (8 * i)) & 0xff);
}
void put_u64(std::vector<unsigned char>& out, unsigned long long v) {
  for (int i = 0; i < 8; ++i) out.push_back((v >> (8 * i)) & 0xff);
}
// Works from the last byte down, so the first ends up lowest: bytes 02 01 give 1, then 1 * 256 + 2
// = 258.
unsigned long long get_le(const unsigned char* p, int bytes) {
  unsigned long long v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// The magic has a fixed length, so no two names give the same bytes. The index is sealed with the
// magic alone, and as names are never empty, no entry box can pass for an index.
std::vector<unsigned char> entry_ad(const std::string& name) {
  std::vector<unsigned char> ad(magic, magic + sizeof magic);
  ad.insert(ad.end(), name.begin(), name.end());
  return ad;
}

// Seals `plain` as nonce | ciphertext | tag.
std::vector<unsigned char> seal(const std::vector<unsigned char>& plain,
                                const std::vector<unsigned char>& ad,
                                const std::array<unsigned char, 32>& key) {
  std::vector<unsigned char> out(nonce_size + plain.size() + tag_size);
  randombytes_buf(out.data(), nonce_size);
  unsigned long long len = 0;
  // The tag is written straight after the ciphertext, which is why the buffer was sized for nonce,
  // plaintext and tag together.
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data() + nonce_size, &len, plain.data(),
                                             plain.size(), ad.data(), ad.size(), nullptr,
                                             out.data(), key.data());
  return out;
}

bool open_box(const unsigned char* nonce, const unsigned char* box, std::size_t box_size,
              const std::vector<unsigned char>& ad, const std::array<unsigned char, 32>& key,
              std::vector<unsigned char>& plain) {
  // Without this a box shorter than its tag would wrap the subtraction below into a huge
  // allocation.
  if (box_size < tag_size) return false;
  plain.resize(box_size - tag_size);
  unsigned long long len = 0;
  return crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &len, nullptr, box, box_size,
                                                    ad.data(), ad.size(), nonce,
                                                    key.data()) == 0;
}

// pread takes its own offset and leaves the descriptor's position alone, so threads can share one
// descriptor. Reaching the end of the file early counts as failure, never as a short result.
bool read_at(int fd, unsigned char* out, std::size_t size, unsigned long long offset) {
  while (size > 0) {
    ssize_t got = pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<unsigned long long>(got);
  }
  return true;
}

}  // namespace

bool valid_sound_name(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  if (name.find('/') != name.npos || name.find('\\') != name.npos) return false;
  // Refused anywhere in the name, so "a..b" fails too.
  if (name.find("..") != name.npos) return false;
  // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, are not taken for negative values
  // below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::array<unsigned char, 32> derive_pack_key(const std::string& key_text) {
  init_sodium();
  std::array<unsigned char, 32> key{};
  // The label goes in as the hash key, without its terminating zero.
  crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(key_text.data()),
                     key_text.size(), reinterpret_cast<const unsigned char*>(key_label),
                     sizeof key_label - 1);
  return key;
}

sound_pack::sound_pack(const std::string& path, const std::string& key_text) : path_(path) {
  if (key_text.empty()) throw std::runtime_error("no sound-pack key is set");
  key_ = derive_pack_key(key_text);
  // Non-blocking, so that a pipe in its place is refused below instead of
  // holding the start at "loading" until something writes to it.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
  try {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
      throw std::runtime_error(path + ": not a regular file");
    const auto file_size = static_cast<unsigned long long>(st.st_size);
    unsigned char header[header_size];
    // The size test comes first; it also keeps file_size - header_size below from wrapping.
    if (file_size < header_size || !read_at(fd_, header, header_size, 0) ||
        std::memcmp(header, magic, sizeof magic) != 0)
      throw std::runtime_error(path + ": not a sound pack");
    const unsigned long long index_box = get_le(header + sizeof magic + nonce_size, 4);
    // At least 20 bytes, so the opened index always holds its 4-byte count.
    if (index_box < tag_size + 4 || index_box > file_size - header_size)
      throw std::runtime_error(path + ": sound pack is damaged or truncated");
    std::vector<unsigned char> box(index_box), index;
    if (!read_at(fd_, box.data(), box.size(), header_size) ||
        !open_box(header + sizeof magic, box.data(), box.size(),
                  std::vector<unsigned char>(magic, magic + sizeof magic), key_, index))
      throw std::runtime_error(path + ": wrong sound-pack key, or the pack is damaged");

    // The index authenticated, so it was written by our packer; the checks
    // below still keep a bad one from reading outside the file.
    const unsigned long long data_start = header_size + index_box;
    std::size_t pos = 4;
    const unsigned long long count = get_le(index.data(), 4);
    for (unsigned long long i = 0; i < count; ++i) {
      // pos never passes index.size(), so these subtractions cannot wrap; each length is checked
      // before its bytes are read.
      if (index.size() - pos < 2) throw std::runtime_error(path + ": sound pack index is damaged");
      const std::size_t name_len = get_le(index.data() + pos, 2);
      pos += 2;
      if (index.size() - pos < name_len + 16)
        throw std::runtime_error(path + ": sound pack index is damaged");
      std::string name(reinterpret_cast<const char*>(index.data() + pos), name_len);
      pos += name_len;
      entry e{get_le(index.data() + pos, 8), get_le(index.data() + pos + 8, 8)};
      pos += 16;
      // The order matters: bounding the size first keeps the sum from overflowing, and bounding
      // the offset keeps the subtraction from wrapping. A 10-byte sound needs 24 + 10 + 16 = 50
      // bytes from its offset.
      if (e.size > max_entry_size || e.offset < data_start || e.offset > file_size ||
          file_size - e.offset < nonce_size + e.size + tag_size)
        throw std::runtime_error(path + ": sound pack is damaged or truncated");
      // An unusable name is skipped without failing the pack, though its range was still checked.
      // Of duplicate names the last one wins.
      if (valid_sound_name(name)) index_[name] = e;
    }
  } catch (...) {
    ::close(fd_);
    // The destructor does not run when a constructor throws, so descriptor and key are cleaned up
    // here.
    sodium_memzero(key_.data(), key_.size());
    throw;
  }
}

sound_pack::~sound_pack() {
  if (fd_ >= 0) ::close(fd_);
  sodium_memzero(key_.data(), key_.size());
}

std::vector<std::string> sound_pack::names() const {
  std::vector<std::string> out;
  for (const auto& [name, e] : index_) out.push_back(name);
  return out;
}

// Touches only members fixed at construction, plus local buffers.
std::vector<unsigned char> sound_pack::read(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) throw std::runtime_error("no sound named \"" + name + "\" in the pack");
  const entry& e = it->second;
  std::vector<unsigned char> box(nonce_size + e.size + tag_size), plain;
  if (!read_at(fd_, box.data(), box.size(), e.offset))
    throw std::runtime_error(path_ + ": cannot read \"" + name + "\" (pack truncated?)");
  if (!open_box(box.data(), box.data() + nonce_size, box.size() - nonce_size, entry_ad(name), key_,
                plain))
    throw std::runtime_error(path_ + ": \"" + name + "\" is damaged");
  return plain;
}

void write_sound_pack(const std::string& path,
                      const std::vector<std::pair<std::string, std::vector<unsigned char>>>& files,
                      const std::string& key_text) {
  if (key_text.empty()) throw std::runtime_error("no sound-pack key given");
  const auto key = derive_pack_key(key_text);

  std::vector<std::vector<unsigned char>> boxes;
  for (const auto& [name, data] : files) {
    if (!valid_sound_name(name)) throw std::runtime_error("not a usable sound name: " + name);
    if (data.size() > max_entry_size) throw std::runtime_error(name + ": file too large");
    boxes.push_back(seal(data, entry_ad(name), key));
  }
  // The index size fixes where the boxes start, and the index holds their
  // offsets: its size depends only on the names, so compute it first.
  std::size_t index_size = 4;
  for (const auto& f : files) index_size += 2 + f.first.size() + 16;
  // One 10-byte sound named "a": the index is 4 + 2 + 1 + 16 = 23 bytes, so its box starts at 36 +
  // 23 + 16 = 75, the same place the reader computes as data_start.
  unsigned long long offset = header_size + index_size + tag_size;
  std::vector<unsigned char> index;
  put_u32(index, files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    put_u16(index, files[i].first.size());
    index.insert(index.end(), files[i].first.begin(), files[i].first.end());
    put_u64(index, offset);
    put_u64(index, files[i].second.size());
    // boxes runs parallel to files, and each box size already includes nonce and tag.
    offset += boxes[i].size();
  }
  const auto sealed_index = seal(index, std::vector<unsigned char>(magic, magic + sizeof magic), key);

  std::vector<unsigned char> out(magic, magic + sizeof magic);
  out.insert(out.end(), sealed_index.begin(), sealed_index.begin() + nonce_size);
  // Counts ciphertext and tag but not the nonce, which sits in the header: 23 + 16 = 39 in the
  // example above.
  put_u32(out, sealed_index.size() - nonce_size);
  out.insert(out.end(), sealed_index.begin() + nonce_size, sealed_index.end());
  for (const auto& b : boxes) out.insert(out.end(), b.begin(), b.end());

  std::string why;
  if (!write_file_atomic(path, std::string(out.begin(), out.end()), 0644, &why))
    throw std::runtime_error(path + ": " + why);
}
