/*
 * Hashes text with SHA-256 and returns it as hexadecimal, throwing if a digest step fails, so a
 * caller never gets a partial hash.
 */
#include "profile/save/SaveHash.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace trovanix {

namespace {

// Fetched once: an implicit fetch on every digest costs a lookup in the provider tables.
const EVP_MD* sha256() {
    static const EVP_MD* md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched != nullptr ? fetched : EVP_sha256();
    }();
    return md;
}

struct CtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

}  // namespace

std::string ComputeHash(std::string_view text) {
    // One context per thread is reused, so calls share no state across threads; EVP_DigestInit_ex
    // restarts it each time, even after a failed call.
    thread_local std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1 || length != 32)
        throw std::runtime_error("SHA-256 digest failed");
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(64, '0');
    for (unsigned int i = 0; i < 32; ++i) {
        // The high half of the byte comes first: 0xA7 gives 'a' then '7'.
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

}  // namespace trovanix
