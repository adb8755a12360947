#!/usr/bin/python3
"""Reads a message file with Python's email package and prints what a mail program would
show, as JSON: headers, body text and every attachment (name, type, charset, bytes as hex
and, for text, the text as decoded by its charset)."""
import json
import sys
from email import policy
from email.parser import BytesParser

with open(sys.argv[1], "rb") as f:
    msg = BytesParser(policy=policy.default).parse(f)
out = {
    "subject": str(msg["subject"]),
    "from_name": msg["from"].addresses[0].display_name if msg["from"] else "",
    "from_addr": msg["from"].addresses[0].addr_spec if msg["from"] else "",
    "date": str(msg["date"]),
    "date_ok": msg["date"].datetime is not None,
    "message_id": str(msg["message-id"]),
    "to": str(msg["to"]) if msg["to"] is not None else "",
    "to_groups": [g.display_name for g in msg["to"].groups] if msg["to"] is not None else [],
    "to_addresses": len(msg["to"].addresses) if msg["to"] is not None else 0,
    "cc": msg["cc"] is not None, "bcc": msg["bcc"] is not None,
    "receipt": str(msg["disposition-notification-to"] or ""),
    "content_type": msg.get_content_type(),
    "defects": len(msg.defects),
    "body": "",
    "attachments": [],
}
for part in msg.walk():
    if part.is_multipart():
        continue
    if part.get_content_disposition() == "attachment":
        entry = {"name": part.get_filename(), "type": part.get_content_type(),
                 "charset": part.get_content_charset() or "",
                 "hex": part.get_payload(decode=True).hex()}
        if part.get_content_maintype() == "text":
            entry["text"] = part.get_content()
        out["attachments"].append(entry)
    elif part.get_content_type() == "text/plain":
        out["body"] = part.get_content()
print(json.dumps(out))
