// Customer configuration shipped with the client: database aliases and the
// login picture of each database.
#pragma once

#include <QString>

#include <vector>

struct DatabaseAlias {
    QString loginCode;
    QString targetCode;
};

struct LoginPicture {
    QString code;
    QString picture;
    int borderWidth = 1;
};

struct CustomerConfiguration {
    std::vector<DatabaseAlias> aliases;
    std::vector<LoginPicture> pictures;

    // The shipped tables (client/resources/customer).
    static const CustomerConfiguration& shipped();

    // The target code of a login code (exact comparison); the code itself when unmapped.
    QString targetOf(const QString& loginCode) const;
    // The picture of a target code; the product's own with border 1 when unlisted.
    LoginPicture pictureFor(const QString& targetCode) const;
};

inline constexpr const char* kProductPicture = "Ulmira";
