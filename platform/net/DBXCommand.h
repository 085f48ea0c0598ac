// A prepared server-method command and its typed parameters.
//
// Prepare asks the server for the method's signature ("prepare" message) and checks it against the one the
// client expects; the parameters are then laid out in wire order. ExecuteUpdate sends the in and var values
// at their positions, waits for the answer and stores the var and out values and the result (the parameter
// after the last declared one). A command prepared on an earlier connection (see TDBXConnection::Generation)
// is prepared again before it runs, so no command ever runs unprepared on the connection it is sent over.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/data/DataPacket.h"
#include "platform/net/Protocol.h"

#include <QtCore/QCborValue>
#include <QtCore/QJsonValue>
#include <vector>

class TDBXConnection;

// The value slot of one parameter, with the setters and getters of the parameter kinds.
class CORVAN_NET_API TDBXValue {
public:
    void SetInt32(int v) { m_v = Variant(v); }
    void SetInt16(qint16 v) { m_v = Variant::FromInteger(v, varSmallint); }
    void SetInt8(qint8 v) { m_v = Variant::FromInteger(v, varShortInt); }
    void SetBoolean(bool v) { m_v = Variant(v); }
    void SetDouble(double v) { m_v = Variant(v); }
    void SetTimeStamp(TDateTime v) { m_v = Variant(v); }
    void SetWideString(const QString &v) { m_v = Variant(v); }
    void SetAsVariant(const Variant &v) { m_v = v; }
    void SetNull()
    {
        m_v = Variant::Null();
        m_raw = QCborValue(nullptr);
    }
    // Object arguments: the marshalled JSON value (taken over).
    void SetJSONValue(const QJsonValue &v) { m_raw = QCborValue::fromJsonValue(v); }
    // Dataset arguments: the rows a dataset reader produced.
    void SetDBXReader(const TDataPacket &p);

    int GetInt32() const { return m_v.ToInt(); }
    bool GetBoolean() const { return m_v.ToBool(); }
    double GetDouble() const { return m_v.ToDouble(); }
    TDateTime GetTimeStamp() const { return m_v.ToDateTime(); }
    QString GetWideString() const { return m_v.ToString(); }
    const Variant &GetAsVariant() const { return m_v; }
    QJsonValue GetJSONValue() const { return m_raw.toJsonValue(); }

private:
    friend class TDBXCommand;
    Variant m_v;
    QCborValue m_raw;
};

struct CORVAN_NET_API TDBXParameter {
    TParamInfo Info;
    TDBXValue Value;
};

// Command types.
inline const QString TDBXCommandTypes_DSServerMethod = QStringLiteral("DataSnap.ServerMethod");

class CORVAN_NET_API TDBXCommand {
public:
    explicit TDBXCommand(TDBXConnection *connection) : m_conn(connection) {}

    QString CommandType;
    QString Text;   // "TrdmCorvan." + method name

    // Expected signature of the method (the proxy's catalogue entry); Prepare checks the server's against it.
    void Prepare(const TMethodInfo &expected);
    bool Prepared() const;
    // Parameters in wire order, then one more for the result when the method has one.
    std::vector<TDBXParameter> &Parameters() { return m_params; }
    void ExecuteUpdate();
    // The reason the server gave beside the result of the last execution for the user (a refused save names its
    // field or rule); empty when it gave none.
    QString Reason() const { return m_reason; }
    TDBXConnection *Connection() const { return m_conn; }
    // Number of prepare round trips this command made (1 when it was prepared once and reused).
    int PrepareCount() const { return m_prepareCount; }

private:
    TDBXConnection *m_conn;
    const TMethodInfo *m_sig = nullptr;
    std::vector<TDBXParameter> m_params;
    quint64 m_generation = 0;
    int m_prepareCount = 0;
    QString m_reason;
};
