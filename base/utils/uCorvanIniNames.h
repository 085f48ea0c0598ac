// Section and key names of the client ini file (CorvanClient.ini in the settings folder) and of the files
// beside it. Stored files rely on these exact spellings, including the odd ones ("BarckodeStart",
// "MesureBarcode", "FiscalPrinterDublicate"): never correct them.
#pragma once

#include <QtCore/QString>

namespace CorvanIni {

// ---- sections of the client ini file ----
inline const QString sec_Server = QStringLiteral("Server");
inline const QString sec_DBServer = QStringLiteral("DBServer");
inline const QString sec_User = QStringLiteral("User");
inline const QString sec_Devices = QStringLiteral("Devices");
inline const QString sec_Style = QStringLiteral("Style");
inline const QString sec_eDocuments = QStringLiteral("eDocuments");
inline const QString sec_Actions_State = QStringLiteral("Actions_State");
inline const QString sec_DMS = QStringLiteral("DMS");

// ---- Server ----
inline const QString key_ServerAddress = QStringLiteral("ServerAddress");
inline const QString key_ServerPort = QStringLiteral("ServerPort");
inline const QString hist_ServerAddressIndex = QStringLiteral("ServerAddressIndex");   // + 0..4

// ---- DBServer ----
inline const QString key_ServerName = QStringLiteral("ServerName");
inline const QString key_DBName = QStringLiteral("DBName");
inline const QString key_CustomConnection = QStringLiteral("CustomConnection");
inline const QString key_Authentication = QStringLiteral("Authentication");
inline const QString key_Login = QStringLiteral("Login");
inline const QString key_Password = QStringLiteral("Password");   // StrEncode, format 0912
inline const QString key_UseNewUpdater = QStringLiteral("UseNewUpdater");
inline const QString hist_ServerNameIndex = QStringLiteral("ServerNameIndex");
inline const QString hist_DBNameIndex = QStringLiteral("DBNameIndex");
inline const QString hist_LoginIndex = QStringLiteral("LoginIndex");
inline const QString val_WindowsAuthentication = QStringLiteral("Windows Authentication");
inline const QString val_SqlServerAuthentication = QStringLiteral("SQL Server Authentication");

// ---- User ----
inline const QString key_User = QStringLiteral("User");
inline const QString key_Object = QStringLiteral("Object");
inline const QString key_Company = QStringLiteral("Company");
inline const QString key_Language = QStringLiteral("Language");
inline const QString key_LogInWidth = QStringLiteral("LogInWidth");

// ---- Devices ----
inline const QString key_FPName = QStringLiteral("FPName");                                   // + n for slot n
inline const QString key_FPType = QStringLiteral("FPType");                                   // + n
inline const QString key_FPMeth = QStringLiteral("FPMeth");                                   // + n
inline const QString key_FiscalPrinterDublicate = QStringLiteral("FiscalPrinterDublicate");   // + n
inline const QString key_LabelPrinterName = QStringLiteral("LabelPrinterName");
inline const QString key_prn = QStringLiteral("prn");
inline const QString hist_prnIndex = QStringLiteral("prnIndex");
inline const QString key_PMixName = QStringLiteral("PMixName");
inline const QString key_PMixType = QStringLiteral("PMixType");
inline const QString key_BarckodeStart = QStringLiteral("BarckodeStart");
inline const QString key_MesureBarcode = QStringLiteral("MesureBarcode");

// ---- Style ----
inline const QString key_Skin = QStringLiteral("Skin");
inline const QString key_FontName = QStringLiteral("FontName");
inline const QString key_FontSize = QStringLiteral("FontSize");
inline const QString key_DPI = QStringLiteral("DPI");
inline const QString key_Tablet = QStringLiteral("Tablet");

// ---- eDocuments ----
inline const QString key_eDocClassProvider = QStringLiteral("eDocClassProvider");

// ---- DMS ----
inline const QString key_CardReaderPath = QStringLiteral("CardReaderPath");
inline const QString key_A2AServerIp = QStringLiteral("A2AServerIp");
inline const QString key_A2AServerPort = QStringLiteral("A2AServerPort");
inline const QString key_Dealer_Id = QStringLiteral("Dealer_Id");
inline const QString key_DialtrexExePath = QStringLiteral("DialtrexExePath");

// ---- files beside the program and their sections ----
inline const QString file_Settings = QStringLiteral("Settings.ini");
inline const QString key_iniFolderName = QStringLiteral("iniFolderName");
inline const QString file_CorvanLang = QStringLiteral("CorvanLang.res");
inline const QString sec_LogInConst = QStringLiteral("LogInConst");
inline const QString file_CorvanWebService = QStringLiteral("CorvanWebService.ini");
inline const QString sec_Connection = QStringLiteral("Connection");
inline const QString key_Address = QStringLiteral("Address");
inline const QString key_Port = QStringLiteral("Port");

// A slot key: the key followed by the slot number ("FPName2").
inline QString Slot(const QString &key, int n)
{
    return key + QString::number(n);
}
// The parameter section of fiscal printer slot n: its driver class, "_" and n ("TFPDatecs_2").
inline QString FiscalPrinterSection(const QString &driverClass, int n)
{
    return driverClass + QLatin1Char('_') + QString::number(n);
}

}   // namespace CorvanIni
