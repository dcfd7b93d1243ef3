// Accounts: the logins a simulated server accepts, read from its
// interfaces-file line as logins=USER:PASSWORD[:ROLE+ROLE...][,...].
#ifndef VKL_SIM_ACCOUNTS_H
#define VKL_SIM_ACCOUNTS_H

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Account {
    std::string user;
    std::string password;
    std::vector<std::string> roles;
};

class Accounts {
public:
    Accounts() = default;
    // Entries that have no user name are skipped; a missing password is empty.
    static Accounts parse(std::string_view text);

    void add(Account account);
    // The account whose user and password both match exactly, or none.
    const Account* check(std::string_view user, std::string_view password) const;
    const Account* find(std::string_view user) const;
    size_t size() const { return accounts_.size(); }

private:
    std::vector<Account> accounts_;
};

// The roles joined by single blanks, as "select show_role()" lists them.
std::string joinRoles(const std::vector<std::string>& roles);

}  // namespace sim

#endif
