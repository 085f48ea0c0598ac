// SMS to customers through the company's HTTP SMS gateway (unit uTarvessaUtils of the customer edition).
//
// SendClientSMSBySMSPay reads the gateway of the logged-in company (C_ServiceSetup: _SMSURL, the address the query
// is appended to; _Service_id, the API key; _SMSUserName, the numbering series of the message ids), draws the next
// message id (in the user's business group: the server numbers a series per group), sends one GET
// "apikey=..&msisdn=..&text=..&id=.." and, when the gateway's reply begins with the word "OK", writes the message
// into the customer's CRM history (usp_AddSMSToCntrCRM_Tarvessa, 9 values, kind 0).
//
// Each query value is percent-encoded on its own (UTF-8), so "&", "=", "#" and "+" in a text reach the gateway as
// the text's own characters. The key travels only over https: a plain-http address is refused with a message
// before anything is sent, like missing settings (Msg "-1"). The call goes through the outside-service layer
// (base/services/HttpService.h) under the settings of the service "SMSGateway" (authorities, connection time,
// SMSGatewayTimeoutMs, 30 s by default); the gateway is never called twice for one message. The history keeps the
// request address with the key left out.
//
// Failed/Msg: False/"OK" when accepted; otherwise True with the gateway's whole reply, "-1" (settings missing or
// refused; the routine showed the message itself), the text of err_GetSMSSerialNo_Tarvessa (no message id), or
// "SendError" (transport failure, time-out, HTTP error status, a message id that is no whole number; logged).
#pragma once

#include "custom/BespokanExport.h"

#include <QtCore/QString>

BESPOKAN_API void SendClientSMSBySMSPay(const QString &Phone, const QString &Text, const QString &ContragentId,
                                        bool &Failed, QString &Msg);

// The older signed gateway: "Serviceid=..&gsmfrom=..&gsmto=..&message=..&username=..&md5sum=.." with the MD5 of
// _Service_id, _User_id, phone, text, _SMSUserName and _SMSPass; its reply "status=OK&id=.." (else the second
// value is the error). Same results; sent over verified https only, like the gateway above.
BESPOKAN_API void SendClientSMS(const QString &Phone, const QString &Text, const QString &ContragentId, bool &Failed,
                                QString &Msg);

namespace tarvessa_sms {
// The service name of the gateway's settings ([Services] SMSGatewayTimeoutMs, CAFile, ...).
inline constexpr const char *ServiceName = "SMSGateway";
// True when the text holds a letter coded 192..255 in Windows-1251 (А..я); Ё, ё and other letters pass.
BESPOKAN_API bool HasCyrillic(const QString &Text);
// A mobile number the gateway takes: 12 characters beginning with "3598" or "3599".
BESPOKAN_API bool IsMobileNumber(const QString &Phone);
}   // namespace tarvessa_sms
