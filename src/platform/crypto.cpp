/*
 * Wraps OpenSSL for single and triple DES in CBC mode, SHA-1, Base64 and random bytes, and adds
 * hex conversion and memory clearing. The four cipher functions share runCipher, which checks
 * sizes, runs the cipher with padding and returns either the bytes or an error text. Single DES
 * first makes sure the legacy provider is loaded; triple DES does not need it. Failure paths empty
 * OpenSSL's error queue, which belongs to the thread and would otherwise colour a later report.
 */
#include "platform/crypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace platform::crypto {
namespace {

// These deleters let unique_ptr free the OpenSSL objects on every return path, the early failures
// included.
struct CipherFree {
  void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct EncodeCtxFree {
  void operator()(EVP_ENCODE_CTX* c) const { EVP_ENCODE_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER, CipherFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using EncodeCtxPtr = std::unique_ptr<EVP_ENCODE_CTX, EncodeCtxFree>;

// The newest OpenSSL error as text, with the queue emptied so that it cannot leak
// into the next operation's report.
std::string takeOpenSslError(std::string_view what) {
  std::string text(what);
  const unsigned long code = ERR_get_error();
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

enum class Direction { Encrypt, Decrypt };

// Sizes are checked before OpenSSL is called, because it takes the key and vector as bare pointers
// and reads as many bytes as the cipher needs.
Result runCipher(const char* algorithm, std::size_t keySize, Direction direction,
                 std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                 std::span<const std::uint8_t> input) {
  if (key.size() != keySize) {
    return Result::failure(std::string(algorithm) + ": key must be " + std::to_string(keySize) +
                           " bytes, got " + std::to_string(key.size()));
  }
  // A longer vector is accepted, and the cipher reads only its first block.
  if (iv.size() < kBlockSize) {
    return Result::failure(std::string(algorithm) + ": initialisation vector must be at least " +
                           std::to_string(kBlockSize) + " bytes, got " +
                           std::to_string(iv.size()));
  }
  // Padding is always added when enciphering, so even empty plain text gives one block; empty
  // input here cannot be a valid result.
  if (direction == Direction::Decrypt && (input.empty() || input.size() % kBlockSize != 0)) {
    return Result::failure(std::string(algorithm) + ": enciphered data of " +
                           std::to_string(input.size()) +
                           " bytes is not a whole number of 8-byte blocks");
  }
  // OpenSSL counts in int. The margin of two blocks keeps the input size, and the padded output
  // total, within that range.
  if (input.size() > static_cast<std::size_t>(INT_MAX - 2 * kBlockSize)) {
    return Result::failure(std::string(algorithm) + ": data too large");
  }

  CipherPtr cipher(EVP_CIPHER_fetch(nullptr, algorithm, nullptr));
  if (!cipher) {
    return Result::failure(takeOpenSslError(std::string("cipher ") + algorithm +
                                            " is not available"));
  }
  CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Result::failure(takeOpenSslError("cannot create a cipher context"));

  const int enc = direction == Direction::Encrypt ? 1 : 0;
  if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), key.data(), iv.data(), enc, nullptr) != 1) {
    return Result::failure(takeOpenSslError(std::string("cannot set up ") + algorithm));
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);

  // Padding adds 1 to 8 bytes, so one extra block is enough: 13 bytes become 16, and 16 become 24.
  Bytes out(input.size() + kBlockSize);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                       static_cast<int>(input.size())) != 1) {
    return Result::failure(takeOpenSslError(std::string(algorithm) + " failed"));
  }
  int last = 0;
  // Writes the last block behind what the update produced. When deciphering, this is where the
  // padding is checked and removed, so a failure gets a message about the key or data instead of
  // OpenSSL's own text.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
    if (direction == Direction::Decrypt) {
      ERR_clear_error();
      return Result::failure(std::string(algorithm) +
                             ": bad padding (wrong key or damaged data)");
    }
    return Result::failure(takeOpenSslError(std::string(algorithm) + " failed"));
  }
  // Cuts the buffer to what was really written: 24 enciphered bytes that hold 16 plain ones end as
  // 16.
  out.resize(static_cast<std::size_t>(written + last));
  return Result::success(std::move(out));
}

// Gives -1 for a character that is not a hex digit, which fromHex tests for; 'b' and 'B' both give
// 11.
constexpr int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The providers stay loaded for the life of the process, so that single DES cannot go
// away under a thread using it, and are unloaded by this holder's destructor at exit.
// That runs before OpenSSL's own clean-up, which registered itself when the first
// provider was loaded, i.e. before this holder was complete.
struct LoadedProviders {
  LoadedProviders() {
    // The default provider is loaded explicitly, because loading any provider stops
    // OpenSSL from activating it on its own.
    defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    if (defaultProvider == nullptr) {
      error = takeOpenSslError("OpenSSL default provider cannot be loaded");
      // Without the default provider the legacy one is not tried, so the error names the first
      // cause.
      return;
    }
    legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    if (legacyProvider == nullptr) {
      error = takeOpenSslError(
          "OpenSSL legacy provider cannot be loaded (single DES for program files needs it; "
          "check that the legacy module is installed or OPENSSL_MODULES points to it)");
    }
  }
  // Unloads in the reverse order of loading; either pointer may be null after a failed load.
  ~LoadedProviders() {
    if (legacyProvider != nullptr) OSSL_PROVIDER_unload(legacyProvider);
    if (defaultProvider != nullptr) OSSL_PROVIDER_unload(defaultProvider);
  }
  LoadedProviders(const LoadedProviders&) = delete;
  LoadedProviders& operator=(const LoadedProviders&) = delete;

  OSSL_PROVIDER* defaultProvider = nullptr;
  OSSL_PROVIDER* legacyProvider = nullptr;
  std::optional<std::string> error;
};

}  // namespace

// The static is built once, even when threads arrive together. Its outcome is kept, so a failed
// load is reported to each later caller and not tried again.
std::optional<std::string> ensureLegacyProvider() {
  static const LoadedProviders providers;
  return providers.error;
}

Result desCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                     std::span<const std::uint8_t> plain) {
  // Must come before runCipher, whose fetch of DES-CBC finds the cipher only in the legacy
  // provider.
  if (auto error = ensureLegacyProvider()) return Result::failure(*error);
  return runCipher("DES-CBC", kDesKeySize, Direction::Encrypt, key, iv, plain);
}

Result desCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                     std::span<const std::uint8_t> cipher) {
  if (auto error = ensureLegacyProvider()) return Result::failure(*error);
  return runCipher("DES-CBC", kDesKeySize, Direction::Decrypt, key, iv, cipher);
}

// DES-EDE-CBC is the two-key form, in which the first and third DES steps share a key. It lives in
// the default provider, so no legacy check is made.
Result tripleDesCbcEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> plain) {
  return runCipher("DES-EDE-CBC", kTripleDesKeySize, Direction::Encrypt, key, iv, plain);
}

Result tripleDesCbcDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                           std::span<const std::uint8_t> cipher) {
  return runCipher("DES-EDE-CBC", kTripleDesKeySize, Direction::Decrypt, key, iv, cipher);
}

std::array<std::uint8_t, kSha1Size> sha1(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, kSha1Size> digest{};
  unsigned int size = 0;
  // SHA-1 is always present in the default provider; a failure here means a broken
  // OpenSSL installation, which no caller could mend.
  EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha1(), nullptr);
  return digest;
}

std::string base64Encode(std::span<const std::uint8_t> data) {
  if (data.empty()) return {};
  // Four characters for each started group of three bytes, plus the terminating zero that
  // EVP_EncodeBlock writes. Five bytes need 4 * 2 + 1 = 9; the resize below drops the zero and
  // leaves 8.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// OpenSSL's streaming decoder skips white space, so text broken into lines is accepted. Empty text
// succeeds with no bytes.
Result base64Decode(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX / 2)) {
    return Result::failure("Base64 text too large");
  }
  EncodeCtxPtr ctx(EVP_ENCODE_CTX_new());
  if (!ctx) return Result::failure(takeOpenSslError("cannot create a Base64 context"));
  EVP_DecodeInit(ctx.get());
  // Three bytes for each full group of four characters and a spare group on top: 8 characters get
  // room for 9 bytes and yield at most 6.
  Bytes out(text.size() / 4 * 3 + 3);
  int written = 0;
  // Only a negative answer is an error; 0 marks the end of the data and 1 means more could follow.
  if (EVP_DecodeUpdate(ctx.get(), out.data(), &written,
                       reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size())) < 0) {
    ERR_clear_error();
    return Result::failure("not valid Base64 text");
  }
  int last = 0;
  // Fails when characters of an unfinished group are left over, which the update alone does not
  // report.
  if (EVP_DecodeFinal(ctx.get(), out.data() + written, &last) != 1) {
    ERR_clear_error();
    return Result::failure("not valid Base64 text (cut or unpadded group)");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return Result::success(std::move(out));
}

Result randomBytes(std::size_t count) {
  Bytes out(count);
  if (count > static_cast<std::size_t>(INT_MAX)) return Result::failure("too many random bytes");
  // A count of 0 skips the generator and succeeds with no bytes.
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
    return Result::failure(takeOpenSslError("random generator failed"));
  }
  return Result::success(std::move(out));
}

// OPENSSL_cleanse is used because a plain memset on memory about to be released may be optimised
// away.
void cleanse(std::span<std::uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

// Overwrites the characters but leaves the length as it was, so the string then holds that many
// zero bytes.
void cleanse(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
}

// Takes bare digit pairs in either case, without prefix or separators. An odd length or one bad
// digit rejects the whole text, while empty text gives an empty result, not nullopt. "4F" becomes
// 4 * 16 + 15 = 79.
std::optional<Bytes> fromHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  Bytes out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]);
    const int lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

// Writes the high half of each byte first, in lower case, so 79 becomes "4f" and fromHex can read
// it back.
std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

}  // namespace platform::crypto
