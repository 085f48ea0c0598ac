# Reads a request envelope the client wrote with python3-zeep, a SOAP implementation of its own: zeep loads the
# service description the spyne stand-in publishes (<address>?wsdl), parses the envelope as the input message of
# the operation and prints what it read as JSON (dates as ISO texts, decimals as texts), or the error on stderr with
# exit code 1.
#
#   python3 zeep_read.py <wsdl address> <operation> <envelope file>
import datetime
import decimal
import json
import sys

from lxml import etree
import zeep
from zeep.helpers import serialize_object


def plain(value):
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return str(value)
    return value


def main():
    wsdl, operation, path = sys.argv[1:4]
    client = zeep.Client(wsdl)
    binding = client.service._binding
    with open(path, "rb") as f:
        envelope = etree.fromstring(f.read())
    read = binding.get(operation).input.deserialize(envelope)
    print(json.dumps(plain(serialize_object(read, dict)), ensure_ascii=False, sort_keys=True))


if __name__ == "__main__":
    main()
