// Conversion of an old session file into the current format: the old record is
// copied field by field into the converter's store, and the store and the key
// map are written exactly as a session is saved.
//
// Choices where the old formats leave values open:
// - A V2.01 file has no buttons and no window group, and a file without the
//   printer block has no printer: those settings are written with the current
//   defaults (buttons empty, window values 0, DefaultPrinter 1, an all-zero
//   PrinterParam, empty printer names).
// - The key map block is read as the session loader reads it: a direct count
//   above 101 has its excess bytes skipped; an entry count or length beyond the
//   end of the file is an early end.
// - Numbers are copied as stored, without range checks (a negative SaveLines
//   stays negative), as the current format's loader also accepts them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "converter/old_session.h"

class CSettingStore;
class KeyMap;

enum class ConvertStatus {
    Ok,
    UnexpectedObject,  // wrong header, nonzero last reserved byte, rejected key map block
    EndOfFile,         // the old file ends early
};

// Fills every row of a store on kConverterSchema from the old record and the
// constants of the format (an empty Title, Send Sequence for buttons 0 to 7).
void FillConverterStore(const COldSession& old, CSettingStore& store);

// Reads the old record's key map block into `keys`; throws CFormatError when
// the key map rejects it.
void ReadOldKeyMap(const COldSession& old, KeyMap& keys);

// Converts the bytes of an old session file into the bytes of a current one.
// `output` is changed only on success.
ConvertStatus ConvertOldSession(std::span<const uint8_t> input, std::vector<uint8_t>& output);
