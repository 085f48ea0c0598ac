// A fixture for the server routines: an in-memory demo database with the given package server folders, a session
// guard to set, and the message of a statement that fails.
#pragma once

#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"

#include <gtest/gtest.h>

class RoutineDbTest : public ::testing::Test {
protected:
    // The server folders of the packages this build makes.
    static QStringList BuiltPackages()
    {
        SetPackageServerDirs({});
        return PackageServerDirs();
    }
    // Opens the database with the server folders of exactly these packages loaded after the server's own data.
    void OpenWith(const QStringList &packages)
    {
        SetPackageServerDirs(packages);
        db.OpenMemory(QStringLiteral(CORVAN_SOURCE_DIR "/appserver/sql"));
    }
    void TearDown() override { SetPackageServerDirs({}); }
    // The guard of a session of user DEMO in the company; an administrator's (SYSADMIN's) reads every company.
    void Guard(const QString &company, bool admin = false)
    {
        SqlGuardPolicy g;
        g.active = true;
        g.user = admin ? QStringLiteral("SYSADMIN") : QStringLiteral("DEMO");
        g.company = company;
        g.allCompanies = admin;
        db.SetGuard(g);
    }
    // The error of the statement, empty when it runs.
    QString Failure(const QString &sql)
    {
        try {
            db.Execute(sql);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    Database db;
};
