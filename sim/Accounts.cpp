/*
 * Turns the logins text into a list of accounts and answers lookups on it by linear search. parse
 * cuts the text at commas, each entry at colons and the third field at plus signs, then copies the
 * pieces into strings, so the result does not depend on the text. find and check return pointers
 * into the vector, which a later add may invalidate.
 */
#include "sim/Accounts.h"

#include <utility>

namespace sim {

namespace {

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        // Empty pieces are kept and empty text gives one empty piece, so fields[0] in parse exists
        // for every entry.
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

Accounts Accounts::parse(std::string_view text) {
    Accounts result;
    if (text.empty()) return result;
    for (std::string_view entry : split(text, ',')) {
        std::vector<std::string_view> fields = split(entry, ':');
        if (fields[0].empty()) continue;
        Account account;
        account.user = std::string(fields[0]);
        // Fields after the third are ignored: "ann:x:r1+r2:y" gives password "x" and roles r1 and
        // r2.
        if (fields.size() > 1) account.password = std::string(fields[1]);
        if (fields.size() > 2 && !fields[2].empty()) {
            for (std::string_view role : split(fields[2], '+'))
                if (!role.empty()) account.roles.emplace_back(role);
        }
        result.add(std::move(account));
    }
    return result;
}

void Accounts::add(Account account) { accounts_.push_back(std::move(account)); }

const Account* Accounts::find(std::string_view user) const {
    // With duplicate user names the first entry wins, and check compares only that entry's
    // password.
    for (const Account& a : accounts_)
        if (a.user == user) return &a;
    return nullptr;
}

const Account* Accounts::check(std::string_view user, std::string_view password) const {
    const Account* a = find(user);
    return a != nullptr && a->password == password ? a : nullptr;
}

std::string joinRoles(const std::vector<std::string>& roles) {
    std::string text;
    for (const std::string& r : roles) {
        if (!text.empty()) text += ' ';
        text += r;
    }
    return text;
}

}  // namespace sim
