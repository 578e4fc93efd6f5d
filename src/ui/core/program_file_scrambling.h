#pragma once
// Test programs never lie on disk as plain XML. A program X is kept as X.encp: the
// whole XML under DES (the X.enc form), followed by a 512-byte masked trailer that
// hides the 8-byte station password of the station that saved it. The routines only
// store and hand back the password; comparing it is the caller's business.
//
// Reading hands the deciphered program back in memory: no plain copy and no .enc copy
// is ever written, so a reader can neither leave a plain program behind nor replace a
// file of the same name that someone else put there. File-name rules look at the last
// path component only ("/" or "\" separate components).
//
// The key, vector and trailer constants come from keys.ini (platform::Keys).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/crypto.h"
#include "platform/keys.h"
#include "platform/result.h"

namespace LumivaneGUI {

using ProgramPassword = platform::StationPasswordBytes;

// A deciphered program file.
struct ProgramFileContent {
  std::vector<std::uint8_t> plain;  // the program XML
  ProgramPassword password{};       // the station password stored with it
};

// Writes the DES form of the file `name` to `name` + ".enc", replacing a file of that
// name; the source stays. False when the source is missing or a step fails (one line
// on standard output tells which).
bool Encrypt_file(const std::string& name);

// Deciphers the DES-form file `name` into memory. Fails (std::nullopt) when the file is
// missing or refused (as Decrypt_PswFile refuses one), `Dec_fileName(name)` is empty,
// or the key does not fit (bad padding).
std::optional<std::vector<std::uint8_t>> Decrypt_file(const std::string& name);

// `name` must be a DES-form name (".enc" in it, no ".encp" after its first character):
// writes that file followed by a fresh password trailer holding `password` to the name
// up to and including its last ".enc", followed by "p"; the source stays.
bool Encrypt_PswFile(const std::string& name, const ProgramPassword& password);

// `name` must be a password-form name (".encp" after its first character): answers the
// DES form (the file without its last 512 bytes) in memory and writes the password
// hidden in the trailer to `password`, which is left untouched on failure.
// A program file is a program the station runs: it is read only when it obeys the
// rule of the station's settings (platform::readTrustedFile); the failure then says
// why a file that is there was not read. Other failures carry no words.
platform::Result<std::vector<std::uint8_t>> Decrypt_PswFile(const std::string& name,
                                                            ProgramPassword& password);

// The plain-file name that belongs to a program-file name, or an empty text.
std::string Dec_fileName(const std::string& name);

// The DES form of a program held in memory, and back.
platform::crypto::Result EncryptProgramBytes(std::span<const std::uint8_t> plain);
platform::crypto::Result DecryptProgramBytes(std::span<const std::uint8_t> desForm);

// Saves the program XML `plain` of the program X = `plainName` straight to X + ".encp"
// (the X.enc bytes with a password trailer). The plain and .enc forms never touch the
// disk, and the old X.encp is only replaced once the new one is completely written.
bool WriteProgramFile(const std::string& plainName, std::span<const std::uint8_t> plain,
                      const ProgramPassword& password);
// The same from the DES form `desForm` already made by EncryptProgramBytes.
bool WriteEncipheredProgramFile(const std::string& plainName,
                                std::span<const std::uint8_t> desForm,
                                const ProgramPassword& password);

// Reads the password form `encpName` (as Decrypt_PswFile reads it, with its
// refusal) and deciphers it in memory.
platform::Result<ProgramFileContent> ReadProgramFile(const std::string& encpName);

}  // namespace LumivaneGUI
