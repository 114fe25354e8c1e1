// Password hashes (argon2id, libsodium's self-describing string form).
#pragma once

#include <string>
#include <string_view>

namespace server {

enum class HashCost { Interactive, Minimal };  // Minimal: test rigs only

std::string hashPassword(std::string_view password, HashCost cost = HashCost::Interactive);
bool verifyPassword(const std::string& hash, std::string_view password);
// Compares secrets in time independent of where they differ.
bool sameSecret(std::string_view a, std::string_view b);

// 32 random bytes as 64 hex digits.
std::string randomToken();

}  // namespace server
