/*
 * Carries a typed proxy call from the caller's untyped argument pointers to a TDBXCommand and
 * back. Invoke drives it: it prepares the command in the given slot, copies inputs into the
 * command's parameters, executes, and reads outputs and result back through readBack. Object
 * arguments pass through TJSONMarshal and datasets through TDBXDataSetReader, and the
 * instance-owner flag decides whether those arguments are deleted once converted. The kinds in the
 * method's signature select each pointer cast, so signature and argument array must agree position
 * by position.
 */
#include "platform/net/DSAdminClient.h"

#include "platform/net/DBXCommand.h"
#include "platform/data/DataSet.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SQLConnection.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMetaProperty>
#include <QtCore/QObject>
#include <typeinfo>

QJsonValue TJSONMarshal::Marshal(TObject *obj) const
{
    QJsonObject o;
    QJsonObject props;
    // The cast needs an object that is both a TObject and a QObject. Anything else is sent with
    // its typeid name, whose spelling depends on the compiler, and with empty properties.
    if (auto *q = dynamic_cast<QObject *>(obj)) {
        o.insert(QStringLiteral("type"), QString::fromLatin1(q->metaObject()->className()));
        const QMetaObject *mo = q->metaObject();
        for (int i = 0; i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            props.insert(QString::fromLatin1(p.name()), QJsonValue::fromVariant(p.read(q)));
        }
    } else {
        o.insert(QStringLiteral("type"), QString::fromLatin1(typeid(*obj).name()));
    }
    o.insert(QStringLiteral("properties"), props);
    return o;
}

TDBXDataSetReader::~TDBXDataSetReader()
{
    // Deleting here, not in Read, frees an owned dataset also when reading it raises.
    if (m_owner) delete m_ds;
}

TDataPacket TDBXDataSetReader::Read() const
{
    TDataPacket p;
    p.AllFetched = true;
    // A null or closed dataset yields a packet without fields or rows that is still marked as
    // complete.
    if (!m_ds || !m_ds->Active()) return p;
    for (TField *f : m_ds->Fields()) {
        TPacketField pf;
        pf.Name = f->FieldName();
        pf.DataType = f->DataType();
        pf.Size = f->Size();
        pf.Required = f->Required();
        pf.ReadOnly = f->ReadOnly();
        pf.ProviderFlags = f->ProviderFlags();
        pf.Origin = f->Origin();
        p.Fields.append(pf);
    }
    // The walk moves the dataset's own cursor and leaves it at the end. Values are appended in the
    // order of Fields(), so value i of a row belongs to p.Fields[i].
    m_ds->First();
    while (!m_ds->Eof()) {
        QList<Variant> row;
        row.reserve(p.Fields.size());
        for (TField *f : m_ds->Fields()) row.append(f->Value());
        p.Rows.append(std::move(row));
        m_ds->Next();
    }
    return p;
}

// Stores v in the variable of kind at to (an output or the result of a call); false for a kind that has no
// such variable here.
static bool readBack(TParamKind kind, const TDBXValue &v, void *to)
{
    // The casts are unchecked: the variable behind to must have exactly the type of its case.
    // Int16 and Int8 can be sent as inputs but have no case here, so they return false.
    switch (kind) {
    case TParamKind::Int32:
        *static_cast<int *>(to) = v.GetInt32();
        return true;
    case TParamKind::Bool:
        *static_cast<bool *>(to) = v.GetBoolean();
        return true;
    case TParamKind::Double:
        *static_cast<double *>(to) = v.GetDouble();
        return true;
    case TParamKind::DateTime:
        *static_cast<TDateTime *>(to) = v.GetTimeStamp();
        return true;
    case TParamKind::Text:
        *static_cast<QString *>(to) = v.GetWideString();
        return true;
    case TParamKind::Variant:
        *static_cast<Variant *>(to) = v.GetAsVariant();
        return true;
    default:
        return false;
    }
}

// Without an explicit flag the proxy owns its arguments: objects and datasets passed to a call are
// deleted by it.
TDSAdminClient::TDSAdminClient(TDBXConnection *connection) : TDSAdminClient(connection, true) {}

TDSAdminClient::TDSAdminClient(TDBXConnection *connection, bool instanceOwner)
    : FDBXConnection(connection), FInstanceOwner(instanceOwner)
{}

TDSAdminClient::~TDSAdminClient() = default;

void TDSAdminClient::Invoke(std::unique_ptr<TDBXCommand> &slot, const TMethodInfo &m, const TProxyArg *args,
                            void *result)
{
    const int n = m.ParamCount();
    // 1. Out texts and variants start empty.
    for (int i = 0; i < n; ++i) {
        // Runs before the connection check, so these variables are emptied even when the call
        // fails at once. Variables of other out kinds keep their old value until step 5.
        if (m.Params[i].Dir != TParamDir::Out) continue;
        if (m.Params[i].Kind == TParamKind::Text)
            static_cast<QString *>(args[i].Ptr)->clear();
        else if (m.Params[i].Kind == TParamKind::Variant)
            *static_cast<Variant *>(args[i].Ptr) = Variant();
    }
    if (!FDBXConnection) throw ENetError(QStringLiteral("The server-method proxy has no connection"));
    // 2. Prepare on first use.
    if (!slot) {
        slot = std::make_unique<TDBXCommand>(FDBXConnection);
        slot->CommandType = TDBXCommandTypes_DSServerMethod;
        slot->Text = QString::fromLatin1(kServerClassPrefix) + QLatin1String(m.Name);
        // The command keeps a pointer to m for later preparations, so m must outlive the slot.
        slot->Prepare(m);
    } else if (!slot->Prepared()) {
        // Reached after a failed preparation or when the connection's generation has changed.
        slot->Prepare(m);
    }
    TDBXCommand &cmd = *slot;
    // Taken after Prepare, which lays out the slots. It refers to the vector itself, so it stays
    // valid if ExecuteUpdate prepares again and refills it.
    std::vector<TDBXParameter> &params = cmd.Parameters();
    // 3. Inputs.
    for (int i = 0; i < n; ++i) {
        const TParamInfo &p = m.Params[i];
        if (p.Dir == TParamDir::Out) continue;
        TDBXValue &v = params[size_t(i)].Value;
        void *a = args[i].Ptr;
        switch (p.Kind) {
        case TParamKind::Int32:
            v.SetInt32(*static_cast<int *>(a));
            break;
        case TParamKind::Int16:
            v.SetInt16(*static_cast<qint16 *>(a));
            break;
        case TParamKind::Int8:
            v.SetInt8(*static_cast<qint8 *>(a));
            break;
        case TParamKind::Bool:
            v.SetBoolean(*static_cast<bool *>(a));
            break;
        case TParamKind::Double:
            v.SetDouble(*static_cast<double *>(a));
            break;
        case TParamKind::DateTime:
            v.SetTimeStamp(*static_cast<TDateTime *>(a));
            break;
        case TParamKind::Text:
            v.SetWideString(*static_cast<QString *>(a));
            break;
        case TParamKind::Variant:
            v.SetAsVariant(*static_cast<Variant *>(a));
            break;
        case TParamKind::Object: {
            TObject *obj = *static_cast<TObject **>(a);
            if (!obj) {
                // The command is reused between calls, so a null argument must overwrite the JSON
                // left in the slot by the previous one.
                v.SetNull();
                break;
            }
            // Resets FMarshal when the case is left, also when marshalling raises.
            struct Release {
                std::unique_ptr<TJSONMarshal> &m;
                ~Release() { m.reset(); }
            } release{FMarshal};
            FMarshal = std::make_unique<TJSONMarshal>();
            v.SetJSONValue(FMarshal->Marshal(obj));
            // The JSON no longer needs the object. The caller's pointer variable is not reset, so
            // it must not be used after the call.
            if (FInstanceOwner) delete obj;
            break;
        }
        case TParamKind::DataSet: {
            TDataSet *ds = *static_cast<TDataSet **>(a);
            if (!ds) {
                v.SetNull();
                break;
            }
            // With the flag set, the dataset is deleted at the end of this case, before the
            // command is sent.
            TDBXDataSetReader reader(ds, FInstanceOwner);
            v.SetDBXReader(reader.Read());
            break;
        }
        default:
            // Raised before ExecuteUpdate, so the method is not called on the server.
            throw Exception(QStringLiteral("%1: parameter %2 has a kind that cannot be sent").arg(cmd.Text).arg(i));
        }
    }
    // 4. Execution.
    cmd.ExecuteUpdate();
    // 5. Outputs.
    for (int i = 0; i < n; ++i) {
        const TParamInfo &p = m.Params[i];
        if (p.Dir == TParamDir::In) continue;
        // By now the server has answered the call, so an error here does not mean that the method
        // did not run.
        if (!readBack(p.Kind, params[size_t(i)].Value, args[i].Ptr))
            throw Exception(
                QStringLiteral("%1: parameter %2 has a kind that cannot be read back").arg(cmd.Text).arg(i));
    }
    // 6. Result.
    if (m.Result == TParamKind::None) return;
    // The result follows the parameters: with two of them it is at index 2.
    const TDBXValue &r = params[size_t(n)].Value;
    // ExecuteUpdate leaves a JSON result in the raw value, not in the variant that readBack uses.
    if (m.Result == TParamKind::JSONObject)
        *static_cast<QJsonObject *>(result) = r.GetJSONValue().toObject();
    else if (!readBack(m.Result, r, result))
        throw Exception(QStringLiteral("%1: the result has a kind that cannot be read").arg(cmd.Text));
}
