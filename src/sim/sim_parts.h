// The operations the parts of the simulated world offer each other: the timers, the serial
// line, the TNC, the radio link, the file server and its store. Only the world's own files use
// them; tests and devices use sim_world.h.
#pragma once

#include <cstdint>
#include <string>

#include "sim/sim_world.h"

// Timers (sim_timers.cpp).
void ScheduleTimer(SimWorld& world, uint64_t atUs, SimTimerKind kind, uint32_t generation);
uint64_t NextTimerUs(const SimWorld& world);
[[nodiscard]] bool TakeDueTimer(SimWorld& world, SimTimer& timer);
uint64_t MsToUs(uint32_t ms);
bool FaultPassMatches(int pass, const SimWorld& world);

// The serial line (station_line.cpp).
uint64_t NextStationInUs(const SimWorld& world);
[[nodiscard]] bool RunStationIn(SimWorld& world);
uint64_t NextStationOutUs(const SimWorld& world);
// Runs a due carrier change, or offers a due byte.
[[nodiscard]] bool RunStationOut(SimWorld& world, SimDelivery& delivery);
void StationOutAnswered(SimWorld& world, bool accepted);
void EmitToStation(SimWorld& world, const std::string& bytes, bool fromLink);
void EmitCarrierUp(SimWorld& world, uint64_t readyUs);
// Queues the carrier's fall behind what the TNC has printed so far.
void EmitCarrierDown(SimWorld& world);
// The modem status lines changed since the station was last told, and nothing is offered.
bool ModemStatusReportDue(const SimWorld& world);
void DropLinkBytes(SimWorld& world);
void DropCarrierUps(SimWorld& world);
void ReleaseStationOutput(SimWorld& world);
// The carrier the station reads, and the reports of its changes when they come late.
void FollowCarrier(SimWorld& world);
uint64_t NextCarrierReportUs(const SimWorld& world);
[[nodiscard]] bool RunCarrierReport(SimWorld& world);
bool CarrierShown(const SimWorld& world);

// The TNC: the softtnc interpreter on the serial line, the satellite as its radio (sim_tnc.cpp).
void ResetSimTnc(SimWorld& world);
void TncReceiveByte(SimWorld& world, uint8_t byte);
void TncBreakEnded(SimWorld& world);
void TncCarrierUp(SimWorld& world);
void TncLinkDown(SimWorld& world, bool lost);
void TncLinkData(SimWorld& world, const std::string& bytes);
void RunTncTimer(SimWorld& world, const SimTimer& timer);
std::string TncStationCallsign(const SimWorld& world);

// The radio link (radio.cpp).
uint64_t NextRadioUs(const SimWorld& world);
[[nodiscard]] bool RunRadio(SimWorld& world);
void RadioUplinkBytes(SimWorld& world, const std::string& bytes);
void RadioFlushUplink(SimWorld& world);
void RadioDownlinkBytes(SimWorld& world, const std::string& bytes);
bool RadioDownlinkBusy(const SimWorld& world);
void ResetRadio(SimWorld& world);

// The file server (server_session.cpp, server_directory.cpp, server_transfer.cpp).
void ServerLinkUp(SimWorld& world);
void ServerLinkDown(SimWorld& world);
void ServerReceive(SimWorld& world, const std::string& bytes);
void ServerDownlinkIdle(SimWorld& world);
void RunServerTimer(SimWorld& world, const SimTimer& timer);
void ServerSendPacket(SimWorld& world, uint8_t type, const std::string& info);
void ServerSelectCommand(SimWorld& world, const std::string& info);
void ServerDirectoryCommand(SimWorld& world, const std::string& info);
void ServerDownloadCommand(SimWorld& world, const std::string& info);
void ServerDownloadAck(SimWorld& world, const std::string& info);
void ServerUploadCommand(SimWorld& world, const std::string& info);
void ServerUploadData(SimWorld& world, const std::string& info);
void ServerUploadEnd(SimWorld& world);

// The store (sim_store.cpp).
SimFile* FindStoreFile(SimStore& store, uint32_t number);
SimPartialUpload* FindPartialUpload(SimStore& store, uint32_t number);
void RemovePartialUpload(SimStore& store, uint32_t number);
