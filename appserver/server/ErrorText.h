// The message of any exception the server's layers raise (rtl Exception, database and dialect errors).
#pragma once

#include <QtCore/QString>
#include <exception>

QString ErrorText(const std::exception &e);
