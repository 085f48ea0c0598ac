// The package Atelix, empty so far, loaded as the client loads it, from its file: it names itself, and the
// packages it requires come into the process with it.
#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace AtelixLoadTestUnit {

TEST(AtelixLoadTest, ThePackageLoadsWithThePackagesItRequires)
{
    ExpectPackageLoads(
        QStringLiteral(CORVAN_PACKAGE_FILE), "Atelix", {QStringLiteral("libVendara.so")},
        {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so"), QStringLiteral("libVendara.so")});
}

}   // namespace AtelixLoadTestUnit
