// A database the server serves: a name (what a client's connection text asks for as its catalog) and a file.
#pragma once

#include <QtCore/QString>

struct TKnownDatabase {
    QString Name;
    QString Path;
};
