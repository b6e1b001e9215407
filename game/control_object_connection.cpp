/*
 * Carries the client's moves up and the server's control-state corrections down, ahead of the
 * replication data in each packet. On the client, addPendingMove queues moves and writeMoves sends
 * them. packet_received drops those the server acknowledged. readControlData and readCorrection
 * reset the ship, and replayPendingMoves runs the queue again. On the server, readMoves hands each
 * new move to replayMove, which spends the credit addToTimeCredit adds. writeControlData compares
 * getControlCRC with the checksum the client last sent.
 */
#include "game/control_object_connection.h"

#include "core/crc32.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "game/game_connection.h"
#include "game/game_object.h"
#include "game/object_type_mask.h"
#include "game/ship.h"

namespace orvane
{

ControlObjectConnection::ControlObjectConnection(bool is_initiator) : replicant_connection(is_initiator) {}

GameObject* ControlObjectConnection::getControlObject() const
{
    return mControlObject;
}

void ControlObjectConnection::setControlObject(GameObject* object)
{
    // The previous object is released before the new one is stored, so the object left behind no
    // longer names this connection as its controller.
    if(GameObject* const previous = mControlObject)
        previous->setControllingClient(nullptr);
    mControlObject = object;
    if(object)
        object->setControllingClient(this);
}

void ControlObjectConnection::addPendingMove(const Move& move)
{
    // A full list drops the move; the server never sees it and the next
    // correction repairs the difference.
    if(mPendingMoves.size() < max_pending_moves)
        mPendingMoves.push_back(move);
}

void ControlObjectConnection::addToTimeCredit(uint32_t ms)
{
    // Never exceeds max_move_time_credit: at 500 ms of credit, adding 30 gives room 12 and a
    // credit of 512.
    const uint32_t room = max_move_time_credit - mMoveTimeCredit;
    mMoveTimeCredit += ms < room ? ms : room;
}

uint32_t ControlObjectConnection::controlIndex()
{
    GameObject* const object = mControlObject;
    return object ? get_replicant_index(object) : no_replicant_index;
}

uint32_t ControlObjectConnection::getControlCRC()
{
    const uint32_t index = controlIndex();
    if(index == no_replicant_index)
        return 0;
    // Written into a scratch stream as a correction carries it, index then state, so both sides'
    // checksums agree only when these match bit for bit.
    packet_stream scratch(packet_stream::max_datagram_size);
    scratch.write_integer(index, control_index_bits);
    mControlObject->writeControlState(scratch);
    scratch.zero_to_byte_boundary();
    return buffer_calculate_crc(scratch.get_buffer(), scratch.get_next_byte_position(), 0xFFFFFFFF);
}

packet_notify* ControlObjectConnection::alloc_notify()
{
    return new(__FILE__, __LINE__) GamePacketNotify();
}

void ControlObjectConnection::packet_received(packet_notify* record)
{
    GamePacketNotify* const notify = static_cast<GamePacketNotify*>(record);
    // An acknowledged packet frees every move it carried: with mFirstMoveIndex 5,
    // firstUnsentMoveIndex 8 and four moves pending, three are erased and the index becomes 8.
    while(mFirstMoveIndex < notify->firstUnsentMoveIndex && !mPendingMoves.is_empty())
    {
        mPendingMoves.erase(0);
        mFirstMoveIndex++;
    }
    // The compression point becomes the control object's position recorded in the acknowledged
    // packet.
    mCompressionPoint = notify->controlObjectPos;
    replicant_connection::packet_received(record);
}

// ---- writing --------------------------------------------------------------

void ControlObjectConnection::write_packet(bit_stream& stream, packet_notify* record)
{
    // The initiator, the client, sends moves; the other side sends control data, matching what
    // read_packet expects first on each side.
    if(is_connection_initiator())
        writeMoves(stream, static_cast<GamePacketNotify*>(record));
    else
        writeControlData(stream);
    replicant_connection::write_packet(stream, record);
}

void ControlObjectConnection::writeMoves(bit_stream& stream, GamePacketNotify* record)
{
    // Moves that rode in the last three packets, or were acknowledged, are
    // not sent again.
    uint32_t first = mPacketEndIndex[0] > mFirstMoveIndex ? mPacketEndIndex[0] : mFirstMoveIndex;
    const uint32_t pending = mPendingMoves.size();
    if(first > mFirstMoveIndex + pending)
        first = mFirstMoveIndex + pending;
    // mPacketEndIndex[0] is the end of the third packet back, so moves below it have already
    // ridden in move_packet_span packets; the clamp above keeps skip within the pending list.
    const uint32_t skip = first - mFirstMoveIndex;
    write(stream, getControlCRC());
    write(stream, first);
    stream.write_ranged_uint32(pending - skip, 0, max_pending_moves);
    // The first move is packed against a default move, as readMoves unpacks into a default Move.
    Move none;
    const Move* previous = &none;
    for(uint32_t i = skip; i < pending; i++)
    {
        mPendingMoves[i].pack(stream, previous, true);
        previous = &mPendingMoves[i];
    }
    record->firstUnsentMoveIndex = mFirstMoveIndex + pending;
    if(GameObject* const object = mControlObject)
        record->controlObjectPos = object->getActualPos();
    // Slides the three-packet window: this packet's end becomes the newest entry.
    for(uint32_t i = 0; i + 1 < move_packet_span; i++)
        mPacketEndIndex[i] = mPacketEndIndex[i + 1];
    mPacketEndIndex[move_packet_span - 1] = record->firstUnsentMoveIndex;
}

void ControlObjectConnection::writeControlData(bit_stream& stream)
{
    // An object whose creation the peer has not acknowledged cannot be named
    // yet: the packet goes as if there were none.
    const uint32_t index = controlIndex();
    const bool has_control = index != no_replicant_index;
    // The compression point is set before the replication layer writes its positions later in this
    // packet.
    if(has_control)
        mCompressionPoint = mControlObject->getActualPos();
    stream.write_bool(has_control);
    mCompressingPoints = has_control;
    // With no control object the CRC is 0, so a client still reporting a nonzero checksum gets
    // differs set without an index, and readControlData then drops its control object.
    const bool differs = getControlCRC() != mLastClientControlCRC;
    stream.write_bool(differs);
    if(differs && has_control)
    {
        stream.write_integer(index, control_index_bits);
        mControlObject->writeControlState(stream);
    }
}

// ---- reading --------------------------------------------------------------

void ControlObjectConnection::read_packet(bit_stream& stream)
{
    // The host, the server, reads the client's moves; the client reads control data and may have
    // to replay.
    if(is_connection_host())
    {
        readMoves(stream);
        replicant_connection::read_packet(stream);
        return;
    }
    bool corrected = false;
    if(!readControlData(stream, corrected))
    {
        // The rest of the packet cannot be trusted: the layers after this
        // one read nothing.
        stream.raise_error();
        return;
    }
    replicant_connection::read_packet(stream);
    // Replay runs only after the replication data of the same packet has been read, and only while
    // the control object still exists.
    if(corrected && mControlObject.is_valid())
        replayPendingMoves();
}

void ControlObjectConnection::readMoves(bit_stream& stream)
{
    read(stream, mLastClientControlCRC);
    uint32_t first = 0;
    read(stream, first);
    uint32_t count = stream.read_ranged_uint32(0, max_pending_moves);
    // One record carries the whole chain, so a move marked "same as the
    // previous" keeps the previous move's values.
    Move move;
    // Moves the server has already run are unpacked and discarded, since each later move is packed
    // against the one before.
    while(first < mFirstMoveIndex && count > 0 && !stream.was_error_detected())
    {
        move.unpack(stream, true);
        first++;
        count--;
    }
    for(; count > 0 && !stream.was_error_detected(); count--)
    {
        const float previous_angle = move.angle;
        move.unpack(stream, true);
        if(stream.was_error_detected())
            break;
        if(move.holdAngle(previous_angle) && allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: a move's aim angle is not one a client sends; it was held to 0..2 pi",
                       get_remote_address().to_string().c_str());
        // The index advances even when replayMove refuses the move, so a refused move is never run
        // later.
        replayMove(move);
        mFirstMoveIndex++;
    }
    if(stream.was_error_detected() && allowRefusalLog())
        ORVANE_LOG("orvane_net", "%s: a packet of moves ran short", get_remote_address().to_string().c_str());
}

// A move the credit does not cover is lost, never retried. A move shorter
// than a client's tick is never run: it would cost next to no credit, so a
// client could send any number of them, each with its full sweep of
// contacts.
void ControlObjectConnection::replayMove(const Move& move)
{
    GameObject* const object = mControlObject;
    // A move longer than the remaining credit is dropped, so a client cannot run moves faster than
    // credit is added.
    if(!object || object->isDeleted() || mMoveTimeCredit < move.time)
        return;
    if(!move.hasClientTime())
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: a move of %u ms is shorter than a client's tick; not run",
                       get_remote_address().to_string().c_str(), move.time);
        return;
    }
    mMoveTimeCredit -= move.time;
    object->setCurrentMove(move);
    object->idle(ServerIdleControlFromClient);
}

bool ControlObjectConnection::readControlData(bit_stream& stream, bool& corrected)
{
    // Read before anything else, matching the writer's order; every packet, corrected or not, is
    // reported to onControlUpdate.
    mCompressingPoints = stream.read_bool();
    onControlUpdate(false);
    const bool differs = stream.read_bool();
    if(stream.was_error_detected())
        return false;
    if(!differs)
        return true;
    // Differs without a control object: the server has none for this client, so the client lets go
    // of its own.
    if(!mCompressingPoints)
    {
        setControlObject(nullptr);
        return true;
    }
    if(!readCorrection(stream))
        return false;
    corrected = true;
    onControlUpdate(true);
    return true;
}

bool ControlObjectConnection::readCorrection(bit_stream& stream)
{
    const uint32_t index = stream.read_integer(control_index_bits);
    // The control state's length depends on the object's class, so only an
    // object of the class that writes one (a ship) can be read.
    Ship* const ship = dynamic_cast<Ship*>(resolve_replicant(index));
    if(stream.was_error_detected() || !ship)
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: control object %u is not a ship here; the rest of the packet is dropped",
                       get_remote_address().to_string().c_str(), index);
        return false;
    }
    ship->readControlState(stream);
    if(stream.was_error_detected())
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: a control state ran short or was not finite; the rest of the packet "
                                     "is dropped",
                       get_remote_address().to_string().c_str());
        return false;
    }
    // Only a new ship goes through setControlObject, so correcting the same ship does not clear
    // and reset its controlling client.
    if(mControlObject.get_pointer() != ship)
        setControlObject(ship);
    mCompressionPoint = ship->getActualPos();
    return true;
}

void ControlObjectConnection::replayPendingMoves()
{
    GameObject* const object = mControlObject;
    for(uint32_t i = 0; i < mPendingMoves.size(); i++)
    {
        // A copy is prepared and run, leaving the queued move as sent so a later correction can
        // replay it again.
        Move move = mPendingMoves[i];
        move.prepare();
        object->setCurrentMove(move);
        object->idle(ClientIdleControlReplay);
    }
    object->controlMoveReplayComplete();
}

} // namespace orvane
