#pragma once
// ControlObjectConnection: the layer that lets a client fly its own ship at
// once while the server stays the authority. The client runs its control
// object with every move it builds and keeps the moves the server has not
// acknowledged; every packet it sends carries them. The server replays each
// move on its copy within the client's time credit. Every server packet says
// whether the client's control state still agrees; when it does not, it
// carries the object's full control state, and the client resets its object
// to it and replays its pending moves on top. The control object's position
// is also the reference point of compressed positions in the packet.
//
// Packet data, written before the remote calls and the replication data:
//
//   client to server:
//     u32   control-state checksum of the client's control object
//     u32   first: index of the first move that follows
//     6     count 0..63
//     ...   count moves, each packed against the one before (the first
//           against a default move), with its time
//   server to client:
//     1     there is a control object (positions in this packet are then
//           coded relative to its actual position)
//     1     the client's checksum differs
//     ---   only with both set:
//     10    the control object's replication index
//     ...   its control state
//
// Moves are numbered from 1 over the connection's life; a move rides in at
// most three packets. The server announces a control object only once the
// peer has acknowledged its creation (until then its index is unknown and
// the packet is written as if there were none).
//
// Lifetime: per connection. Main thread only.

#include "core/array.h"
#include "game/move.h"
#include "replicator/replicant_connection.h"

#include <cstdint>

namespace orvane
{

class GameObject;

class ControlObjectConnection : public replicant_connection
{
public:
    static constexpr uint32_t max_pending_moves = 63;
    static constexpr uint32_t max_move_time_credit = 512;
    // Packets a move rides in at most.
    static constexpr uint32_t move_packet_span = 3;
    static constexpr uint32_t control_index_bits = 10;

    // The record of one packet: the move index after its last move and the
    // control object's position when it was written (client; 0 on a server).
    struct GamePacketNotify : replicant_packet_notify
    {
        uint32_t firstUnsentMoveIndex = 0;
        vec2 controlObjectPos;
    };

    explicit ControlObjectConnection(bool is_initiator = false);

    GameObject* getControlObject() const;
    // The old object loses its controlling client, the new one (may be null)
    // gets this connection.
    void setControlObject(GameObject* object);

    // Client: queues a copy of the move unless max_pending_moves wait.
    void addPendingMove(const Move& move);
    uint32_t getPendingMoveCount() const { return mPendingMoves.size(); }
    // Server: the credit grows by ms, up to max_move_time_credit.
    void addToTimeCredit(uint32_t ms);
    uint32_t getTimeCredit() const { return mMoveTimeCredit; }
    // Server: the index of the next move not yet seen; client: of the first
    // pending move.
    uint32_t getFirstMoveIndex() const { return mFirstMoveIndex; }

    // CRC-32 (start 0xFFFFFFFF, no final inversion) of the control object's
    // 10-bit replication index and control state, padded to a byte; 0 with
    // no control object or while the peer cannot name it.
    uint32_t getControlCRC();

    // ---- net_connection and replicant_connection ------------------------------
    void packet_received(packet_notify* record) override;
    // Always: a packet goes whenever the rate allows.
    bool is_data_to_transmit() override { return true; }
    void write_packet(bit_stream& stream, packet_notify* record) override;
    void read_packet(bit_stream& stream) override;
    packet_notify* alloc_notify() override;

    // ---- codec_connection ---------------------------------------------------------
    bool compressing_points() const override { return mCompressingPoints; }
    vec2 get_compression_point() const override { return mCompressionPoint; }

protected:
    // A correction arrived (true) or a packet without one (false); the
    // client's screens are told.
    virtual void onControlUpdate(bool corrected) {}
    // Whether a refusal of this peer's data may be logged now.
    virtual bool allowRefusalLog() { return true; }

private:
    void writeMoves(bit_stream& stream, GamePacketNotify* record);
    void readMoves(bit_stream& stream);
    void replayMove(const Move& move);
    void writeControlData(bit_stream& stream);
    // False when the rest of the packet must be discarded.
    bool readControlData(bit_stream& stream, bool& corrected);
    bool readCorrection(bit_stream& stream);
    void replayPendingMoves();
    // The control object's index on this connection, or no_replicant_index.
    uint32_t controlIndex();

    array<Move> mPendingMoves;
    safe_ptr<GameObject> mControlObject;
    uint32_t mLastClientControlCRC = 0;
    vec2 mCompressionPoint;
    bool mCompressingPoints = false;
    uint32_t mFirstMoveIndex = 1;
    uint32_t mPacketEndIndex[move_packet_span] = {0, 0, 0};
    uint32_t mMoveTimeCredit = 0;
};

} // namespace orvane
