/*
 * Seals and opens stored database passwords with a libsodium secret box under a key read from a
 * file beside the program. ProtectPassword creates the key on first use, seals the password with a
 * fresh nonce and returns '$' plus base64. RevealStoredPassword opens that form, or hands the
 * older scrambled form to TryUnscramble. LoadKey accepts only a regular file of exactly the key's
 * size, owned by the effective user, with no group or other permission bits. Failures post an
 * event and yield an empty text or false.
 */
#include "foundation/PasswordVault.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/Eventlog.h"
#include "foundation/Qvcrypt.h"
#include "platform/core/Process.h"

namespace {

constexpr char kPrefix = '$';
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;

// Wipes the key bytes with sodium_memzero when it leaves scope, on every return path.
struct Key {
    unsigned char bytes[kKeyBytes] = {};
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// sodium_init runs once, on the first call, and its result is kept for every later call.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Loops until n bytes are read and retries on EINTR; end of file or any other error gives false.
bool ReadAll(int fd, unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, buf + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Reads the key file; with `create`, makes one first when there is none.
bool LoadKey(bool create, Key& key, std::string& reason) {
    const std::string path = PasswordKeyFileName();
    // O_NOFOLLOW makes the open fail on a symbolic link, so the key is never read through a link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        // Written completely under a temporary name, then linked into place: no other program
        // ever reads half a key, and of two programs creating it at once one key wins.
        const std::string tmp = path + ".tmp" + std::to_string(::getpid());
        ::unlink(tmp.c_str());
        const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0) {
            reason = "не удалось создать файл ключа " + path + ": " + std::strerror(errno);
            return false;
        }
        Key fresh;
        randombytes_buf(fresh.bytes, sizeof fresh.bytes);
        bool ok = ::fchmod(out, 0600) == 0 && WriteAll(out, fresh.bytes, sizeof fresh.bytes) && ::fsync(out) == 0;
        // errno is taken before close and link can change it.
        const int err = errno;
        if (::close(out) != 0) ok = false;
        // EEXIST means another program placed its key first; that is accepted, and the existing
        // key is opened below.
        if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
        const int linkErr = errno;
        ::unlink(tmp.c_str());
        if (!ok) {
            reason = "не удалось создать файл ключа " + path + ": " + std::strerror(linkErr ? linkErr : err);
            return false;
        }
        // The key is read back under its final name, so whichever key won is the one used.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        reason = (errno == ENOENT ? "нет файла ключа " : "не открывается файл ключа ") + path;
        if (errno != ENOENT) reason += std::string(": ") + std::strerror(errno);
        return false;
    }
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0;
    // For example, mode 0640 or a file owned by another user is rejected.
    if (ok && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)) {
        reason = "файл ключа " + path + " доступен другим пользователям";
        ok = false;
    } else if (ok && static_cast<size_t>(st.st_size) != kKeyBytes) {
        reason = "файл ключа " + path + " повреждён";
        ok = false;
    } else if (ok && !ReadAll(fd, key.bytes, sizeof key.bytes)) {
        reason = "файл ключа " + path + " не читается";
        ok = false;
    } else if (!ok) {
        reason = "файл ключа " + path + " не читается";
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::string PasswordKeyFileName() {
    return vk::ProgramPath() + ".key";
}

bool IsProtectedPassword(const std::string& stored) {
    return !stored.empty() && stored[0] == kPrefix;
}

std::string ProtectPassword(const std::string& plain, int eventFlags) {
    if (plain.empty()) return {};
    std::string reason;
    Key key;
    if (!SodiumReady()) {
        reason = "библиотека шифрования не запустилась";
    } else if (LoadKey(true, key, reason)) {
        // Layout: nonce, then MAC and ciphertext. A 5-byte password gives 24 + 16 + 5 = 45 bytes.
        std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
        unsigned char* nonce = sealed.data();
        randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
        crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                              reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce, key.bytes);
        // ENCODED_LEN counts the terminating zero and the resize drops it: 45 bytes give 60
        // characters.
        std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
        text.resize(std::strlen(text.c_str()));
        return std::string(1, kPrefix) + text;
    }
    EventPost("Пароль не сохранён: " + reason + ".", eventFlags);
    return {};
}

bool RevealStoredPassword(const std::string& stored, std::string& plain, int eventFlags) {
    plain.clear();
    // An empty stored value is a success with an empty password and no event.
    if (stored.empty()) return true;
    std::string reason;
    if (!IsProtectedPassword(stored)) {
        // A value without '$' is tried as the older scrambled form, and one that fails that check
        // is reported as damaged.
        if (TryUnscramble(stored, plain)) return true;
        plain.clear();
        reason = "запись пароля повреждена";
    } else if (!SodiumReady()) {
        reason = "библиотека шифрования не запустилась";
    } else {
        const std::string b64 = stored.substr(1);
        // Decoding never yields more bytes than there are base64 characters, so this buffer is
        // large enough.
        std::vector<unsigned char> sealed(b64.size());
        size_t len = 0;
        Key key;
        // Fewer than 40 decoded bytes (nonce plus MAC) cannot hold a sealed value.
        if (sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                              sodium_base64_VARIANT_ORIGINAL) != 0 ||
            len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
            reason = "запись пароля повреждена";
        } else if (LoadKey(false, key, reason)) {
            // The plain length is what remains after nonce and MAC: 45 decoded bytes give 5.
            const size_t n = len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
            std::string out(n, '\0');
            // The MAC check fails for another key or altered text, and plain then stays empty.
            if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(out.data()),
                                           sealed.data() + crypto_secretbox_NONCEBYTES,
                                           len - crypto_secretbox_NONCEBYTES, sealed.data(), key.bytes) == 0) {
                plain = std::move(out);
                return true;
            }
            reason = "запись пароля не подходит к ключу " + PasswordKeyFileName();
        }
    }
    EventPost("Сохранённый пароль не читается (" + reason + "), пароль считается пустым.", eventFlags);
    return false;
}
