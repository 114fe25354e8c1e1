/*
 * Checks the menu a user is offered: modules joined with their groups, filtered by the user's
 * access and sorted for display. The suite writes groups, modules and access rows once, and the
 * tests only read them through the menu provider, so they share the data and can run in any order.
 * Each seeded row exists either to appear in the expected six lines or to be left out for one
 * particular reason.
 */
#include "authenticated.h"

#include "wire/rows.h"

#include <QSqlError>
#include <QSqlQuery>

namespace server_test {
namespace {

// The explicit length of 13 keeps the zero byte and the four letters behind it; without it the
// string would end at the zero.
const std::string kIcon("\x89PNG\r\n\x1a\n\0icon", 13);

class Menu : public Authenticated {
protected:
    static void SetUpTestSuite() {
        // The base set-up has to come first, as everything below works on the running server and
        // its database.
        Authenticated::SetUpTestSuite();
        running->addUser("noemp", "x");
        QSqlDatabase& db = running->db();
        // Groups 1 and 2 share the sort value 20, so the name decides and Alpha comes before
        // Production despite its higher number.
        for (const auto& [id, name, sort] : std::vector<std::tuple<int, QString, int>>{
                 {1, "Production", 20}, {2, "Alpha", 20}, {3, "System", 90}, {4, "Admin", 10}})
            exec(db, "INSERT INTO menu_group (mgroup, name, sort) VALUES (?, ?, ?)", {id, name, sort});
        struct Module {
            int module;
            QString name;
            int client, sort;
            std::vector<int> groups;
        };
        // Labour is in two groups and must appear twice. Attendance and Labour tie at 10 within
        // Production and are ordered by name, not number. Users and Console, with client modules
        // 1000 and 1005, stay out although SUPER has access, as does Ungrouped, which has no
        // group.
        const std::vector<Module> modules{
            {190, "Labour", 190, 10, {1, 2}},    {217, "IPM", 217, 20, {1}},   {191, "Attendance", 0, 10, {1}},
            {999, "Refresh Menu", 999, 10, {3}}, {400, "Users", 1000, 1, {4}}, {401, "Console", 1005, 2, {4}},
            {402, "Report", 1006, 3, {4}},       {500, "Ungrouped", 0, 1, {}}, {600, "Not allowed", 0, 1, {1}},
        };
        for (const Module& m : modules) {
            // Modules other than 190 get a null that still has the byte array type, so the driver
            // binds it as binary data.
            exec(db, "INSERT INTO module (module, name, client_module, icon, sort) VALUES (?, ?, ?, ?, ?)",
                 {m.module, m.name, m.client,
                  m.module == 190 ? QVariant(QByteArray::fromStdString(kIcon))
                                  : QVariant(QMetaType(QMetaType::QByteArray)),
                  m.sort});
            for (int group : m.groups)
                exec(db, "INSERT INTO module_group (module, mgroup) VALUES (?, ?)", {m.module, group});
            // Module 600 is in a group but gets no access row, which is the one reason it must be
            // missing from the menu.
            if (m.module != 600)
                exec(db, "INSERT INTO module_access (username, module, email1, email5) VALUES (?, ?, ?, ?)",
                     {"SUPER", m.module, m.module == 190 ? QVariant("labour@x.local") : QVariant(),
                      m.module == 190 ? QVariant("fifth@x.local") : QVariant()});
        }
        // These access rows carry a submodule and a number that no module here has; they must add
        // no line to the menu.
        for (int team : {1, 2})
            exec(db, "INSERT INTO module_access (username, module, submodule) VALUES ('SUPER', -5, ?)", {team});
        // NOEMP may use module 190 but has no employee row, so an empty menu for it comes from the
        // missing employee.
        exec(db, "INSERT INTO module_access (username, module) VALUES ('NOEMP', 190)");
        exec(db,
             "INSERT INTO employee (employee, first_name, last_name, login_account) "
             "VALUES (7001, 'Ruth', 'H', 'SUPER')");
    }

    wire::Rows menu(const std::string& user) {
        const Answer answer = client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string(user)}});
        // Throwing ends the calling test with the server's message, where decoding an error body
        // as rows would hide the cause.
        if (answer.status != 200) throw std::runtime_error(answer.error());
        return wire::Rows::decode(answer.body);
    }
};

TEST_F(Menu, ListsEachAllowedModuleOncePerGroupInGroupThenModuleOrder) {
    const wire::Rows rows = menu("SUPER");
    std::vector<std::string> seen;
    for (std::size_t r = 0; r < rows.rowCount(); ++r)
        seen.push_back(std::string(rows.text(r, rows.columnIndex("MNAME"))) + "/" +
                       std::string(rows.text(r, rows.columnIndex("NAME"))) + "/" +
                       std::to_string(rows.integer(r, rows.columnIndex("CLIENTMODULE"))));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Admin/Report/1006", "Alpha/Labour/190", "Production/Attendance/0",
                                        "Production/Labour/190", "Production/IPM/217", "System/Refresh Menu/999"}));
}

TEST_F(Menu, CarriesEveryColumnOfTheContract) {
    // The name is given in lower case on purpose: it must find the same rows as SUPER.
    const wire::Rows rows = menu("super");
    std::vector<std::string> names;
    for (const wire::Column& column : rows.columns()) names.push_back(column.name);
    EXPECT_EQ(names, (std::vector<std::string>{"MGROUP", "MNAME", "MODULE", "NAME", "CLIENTMODULE", "ICON", "SORT1",
                                               "SORT2", "EMAIL1", "EMAIL2", "EMAIL3", "EMAIL4", "EMAIL5", "EMPLOYEE"}));
    ASSERT_EQ(rows.rowCount(), 6u);
    const std::size_t labour = 1;  // Alpha/Labour
    EXPECT_EQ(rows.integer(labour, 0), 2);
    EXPECT_EQ(rows.integer(labour, 2), 190);
    EXPECT_EQ(rows.text(labour, 5), kIcon);
    // The group's sort value is padded to ten digits and followed by its name, 20 and Alpha here.
    // The padding lets text order agree with number order; unpadded, 100 would come before 20.
    EXPECT_EQ(rows.text(labour, 6), "0000000020Alpha");
    // This is the group's sort value again; Labour's own is 10.
    EXPECT_EQ(rows.integer(labour, 7), 20);
    EXPECT_EQ(rows.text(labour, 8), "labour@x.local");
    EXPECT_TRUE(rows.isNull(labour, 9));
    EXPECT_EQ(rows.text(labour, 12), "fifth@x.local");
    EXPECT_EQ(rows.integer(labour, 13), 7001);
    // Row 0 is Admin/Report, whose icon was stored as null and must arrive as null, not as empty
    // bytes.
    EXPECT_TRUE(rows.isNull(0, 5));
}

TEST_F(Menu, IsEmptyForAUserWithoutEmployeeRecordOrAccess) {
    client.openSession();
    ASSERT_EQ(client.authenticate(kDatabase, "noemp", "x"), "Passed.");
    EXPECT_EQ(menu("NOEMP").rowCount(), 0u);
}

// A session reads its own user's menu only; other names are refused before
// any statement runs.
TEST_F(Menu, OtherUserNamesAndSqlInThemAreRefused) {
    for (const char* user : {"NOBODY", "", "SUPER' OR '1'='1", "' OR 1=1 --", "SUPER\"; DROP TABLE module; --"}) {
        const Answer answer = client.provider("DSP_0003_GetMenu", "open", {{"USERNAME", wire::Value::string(user)}});
        EXPECT_EQ(answer.status, 403) << user;
    }
    // The full menu afterwards shows that the refused names changed nothing and that the session
    // still works.
    EXPECT_EQ(menu("SUPER").rowCount(), 6u);
}

}  // namespace
}  // namespace server_test
