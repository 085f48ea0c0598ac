// Scratch folders of the tests. The test run gives each build its scratch folder in CORVAN_TEST_TMP (inside the
// build tree); outside a test run the system's temporary folder is used.
#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>

// The scratch folder, created when missing, with a trailing "/".
QString TestScratchRoot();

// <scratch>/<name>/, created when missing (name may hold several levels, "rtl_ini/Test1").
QString TestScratchFolder(const QString &name);

// A new, empty folder <scratch>/<prefix>-XXXXXX of its own, removed with the returned object. Check isValid().
std::unique_ptr<QTemporaryDir> MakeTestFolder(const QString &prefix);
