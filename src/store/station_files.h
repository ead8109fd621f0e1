// The files the station keeps in its folder, by name: what a file the operator names (the
// saved listing) must never replace.
#pragma once

#include <string>

// True for the configuration, the request stamps, a satellite's directory file and the files
// of its rebuild (".DIR", ".TMP", ".BAK"), and the transfer files (".PDL", ".DL", ".XDL",
// ".OUT", ".PUL", ".UL", ".XUL", their backups ".BAK" and ".B01" to ".B99", and the bytes of
// failed downloads ".BAD" and ".D01" to ".D99"), in any letter case.
bool IsStationFile(const std::string& name);
