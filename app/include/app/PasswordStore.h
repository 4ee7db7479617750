// The stored form of the recording / parental password ("PassWord"): a
// salted, tagged, slow hash (Argon2id through libsodium). A value without the
// tag is the clear password of an earlier version: it is checked by plain
// comparison and replaced by the hash at the next save.
#pragma once

#include "mfc/cstring.h"

// The hash of password; empty when password is empty or hashing fails.
CString HashPassword(const char* password);

// True when stored carries the hash tag.
bool IsHashedPassword(const char* stored);

// True when typed is the password stored (hashed or clear). An empty stored
// value accepts only an empty text.
bool CheckPassword(const char* stored, const char* typed);

// The form to store: stored itself when it is hashed or empty, else the hash
// of the clear text (stored again, unchanged, if hashing fails).
CString ProtectStoredPassword(const char* stored);
