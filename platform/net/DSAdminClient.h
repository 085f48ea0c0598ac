// Base of the typed server-method proxy.
//
// It holds the connection the proxy was made on (owned by the SQL connection, never by the proxy), the
// instance-owner flag and, only during a call that passes an object argument, the JSON marshaller. Invoke is
// the calling frame every proxy method runs:
//   1. out parameters of kind text or variant are emptied;
//   2. on first use the method's command is created, stored in its slot at once, given the type
//      "DataSnap.ServerMethod" and the text "TrdmCorvan." + name, and prepared (a slot whose preparation failed
//      is prepared again at the next call); later calls reuse the prepared command;
//   3. in and var values are set at their positions (an object is marshalled to JSON or sent as Null and, with
//      the instance-owner flag, freed at once; a dataset goes through a dataset reader);
//   4. the command is executed;
//   5. var and out values are read back from their positions;
//   6. the result is read from the position after the last parameter.
// Nothing is caught: errors reach the caller, with out variables empty and var variables unchanged.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/net/Protocol.h"

#include <QtCore/QJsonValue>
#include <memory>

class TDBXConnection;
class TDBXCommand;
class TDataSet;
class TObject;

// Turns an object argument into JSON: {"type": class name, "properties": {...}} (QObject properties when the
// object is also a QObject).
class CORVAN_NET_API TJSONMarshal {
public:
    QJsonValue Marshal(TObject *obj) const;
};

// A dataset argument as it travels: every record of the dataset, from the first, as one data packet.
class CORVAN_NET_API TDBXDataSetReader {
public:
    TDBXDataSetReader(TDataSet *ds, bool instanceOwner) : m_ds(ds), m_owner(instanceOwner) {}
    ~TDBXDataSetReader();
    struct TDataPacket Read() const;

private:
    TDataSet *m_ds;
    bool m_owner;
};

// One argument of a proxy call: the kind and direction of its parameter and the caller's variable. Ptr points
// to: int (Int32), qint16, qint8, bool, double, TDateTime, QString (Text), Variant, TObject* (Object),
// TDataSet* (DataSet); the result slot of JSONObject is a QJsonObject.
struct CORVAN_NET_API TProxyArg {
    void *Ptr = nullptr;
};

class CORVAN_NET_API TDSAdminClient {
public:
    explicit TDSAdminClient(TDBXConnection *connection);
    TDSAdminClient(TDBXConnection *connection, bool instanceOwner);
    virtual ~TDSAdminClient();
    TDSAdminClient(const TDSAdminClient &) = delete;
    TDSAdminClient &operator=(const TDSAdminClient &) = delete;

    TDBXConnection *DBXConnection() const { return FDBXConnection; }
    bool InstanceOwner() const { return FInstanceOwner; }

protected:
    // Runs method m through its command slot; args holds one entry per parameter, result points to the
    // caller's result variable (null when m has none).
    void Invoke(std::unique_ptr<TDBXCommand> &slot, const TMethodInfo &m, const TProxyArg *args, void *result);

    TDBXConnection *FDBXConnection;
    bool FInstanceOwner;
    std::unique_ptr<TJSONMarshal> FMarshal;
};
