#pragma once

// A pass over the contacts file that hands over one contact at a time, for a window that
// shows its progress per record and stays answerable meanwhile.

#include "RecordTypes.h"

#include <functional>

// Each contact, plain, in file order, with its index and the number of records the file
// held when the pass began, until visit answers false. Throws the record layer's errors.
void ScanContacts(const std::function<bool(const TContactData& contact, qsizetype index, qsizetype count)>& visit);
