/*
 * Turns passwords into Argon2 strings with libsodium and checks typed text against a stored value,
 * which may be such a string or still plain text; ProtectStoredPassword moves the plain form over
 * to the hashed one.
 */
#include "app/PasswordStore.h"

#include <sodium.h>

#include <cstring>

namespace {

bool SodiumReady() {
  // sodium_init gives 1 when the library was already set up, so only a negative result is a
  // failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

constexpr char kTag[] = "$argon2";

}  // namespace

CString HashPassword(const char* password) {
  if (!password || !*password || !SodiumReady()) return CString();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password, std::strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return CString();
  return CString(out);
}

bool IsHashedPassword(const char* stored) {
  return stored && std::strncmp(stored, kTag, sizeof kTag - 1) == 0;
}

bool CheckPassword(const char* stored, const char* typed) {
  if (!stored) stored = "";
  if (!typed) typed = "";
  if (IsHashedPassword(stored))
    return SodiumReady() && crypto_pwhash_str_verify(stored, typed, std::strlen(typed)) == 0;
  size_t n = std::strlen(stored);
  return n == std::strlen(typed) && (n == 0 || sodium_memcmp(stored, typed, n) == 0);
}

CString ProtectStoredPassword(const char* stored) {
  if (!stored || !*stored || IsHashedPassword(stored)) return CString(stored);
  CString hashed = HashPassword(stored);
  // A failed hash keeps the old text, so the password is not lost.
  return hashed.IsEmpty() ? CString(stored) : hashed;
}
