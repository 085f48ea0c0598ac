// The package Fabrico, empty so far, loaded as the client loads it, from its file: it names itself, and the
// packages it requires come into the process with it.
#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FabricoLoadTestUnit {

TEST(FabricoLoadTest, ThePackageLoadsWithThePackagesItRequires)
{
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Fabrico", {QStringLiteral("libLexicor.so")},
                       {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so")});
}

}   // namespace FabricoLoadTestUnit
