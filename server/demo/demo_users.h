#pragma once

#include "demo/demo_context.h"

#include <QTextStream>

// Demo accounts. The passwords are part of the demo's documentation, so they
// are fixed; a real site creates its own accounts.
struct DemoUser {
    QString username;
    QString password;
    int employee = 0;
    QString firstName;
    QString lastName;
    QString role;
};
std::vector<DemoUser> demoUsers();
constexpr int kSupervisorEmployee = 2001;

// The accounts with their argon2id hashes, and the employee records of the
// users who are not on the roster.
void writeUsers(DemoContext& context);
