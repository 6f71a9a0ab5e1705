/*
 * A simulated controller. The constructor builds the block table and an activated catalogue, then
 * memory over both, an optional filling model, live readings and the block server, and fills the
 * contents from the seed. Receive timestamps incoming bytes through PacedLine and gathers them
 * into requests with RequestReader. Handle passes each request through the fault modes, answers it
 * and queues the answer bytes on the line with their arrival times. Transports drain those bytes
 * with Take, TakeAll and NextAvailableMs. Each public method that touches state takes `mutex_`;
 * Handle, Answer and PowerCut run under the lock taken by Receive.
 */
#include "sim/sim_controller.h"

#include <cstdio>
#include <cstring>

#include "data/activation.h"
#include "data/catalogue_build.h"
#include "data/element_ids.h"
#include "data/value_codec.h"
#include "sim/contents.h"

namespace tvx::sim {

namespace {

// The fault shares draw from their own sequence, so switching a fault on leaves the contents of
// the same seed unchanged.
constexpr std::uint32_t kFaultSeedSalt = 0x5EEDFA17u;

// The version text is padded with spaces, or cut, to the element's length and written before
// activation, so activation sees it. For example, "13.01.02" in a 10-byte element gains two
// spaces. Without such an element the catalogue is activated with nothing written.
std::unique_ptr<ElementHead> ActivatedCatalogue(const std::string& versionText) {
    auto head = BuildCatalogue();
    if (Element* v = head->Find(id::kSoftwareVersion, 0)) {
        std::string text = versionText;
        text.resize(static_cast<std::size_t>(v->Length()), ' ');
        v->CopyRawBytes(reinterpret_cast<const std::uint8_t*>(text.data()), v->Length());
    }
    ActivateCatalogue(*head);
    return head;
}

TCommandList FilledTable() {
    TCommandList t;
    FillBlockTable(t);
    return t;
}

}  // namespace

// Members are initialised in their declared order, and that order follows their dependencies:
// `memory_` needs `table_` and `catalogue_`, and `server_` needs `memory_` and `live_`.
// `faultRandom_` is seeded with the seed xor the salt, so it draws a sequence apart from
// `contentsRandom`.
SimController::SimController(const SimConfig& config)
    : config_(config),
      table_(FilledTable()),
      catalogue_(ActivatedCatalogue(config.version)),
      memory_(table_, *catalogue_),
      filling_(config.filling ? std::optional<FillingModel>(std::in_place, config.filling->shape,
                                                            config.filling->behaviour, config.seed)
                              : std::nullopt),
      live_(config.seed, config.clockEpochSeconds),
      server_(memory_, live_),
      line_(config.paced),
      faultRandom_(config.seed ^ kFaultSeedSalt),
      faults_(MakeFaultModes(config.faults)) {
    // The pointer into `filling_` stays valid because SimController can be neither copied nor
    // moved, so the object never relocates.
    if (filling_) live_.UseFilling(config.filling->compartment, &*filling_);
    SimRandom contentsRandom(config.seed);
    FillContents(memory_, config.version, config.compartments, config.clockEpochSeconds,
                 contentsRandom, live_);
    // Readings as at power-on, so that memory shows them before anyone has asked.
    for (int b = 0; b < TCommandList::kBlockCount; ++b) {
        if (!LiveReadings::IsLive(b)) continue;
        // A block without compartments is refreshed once under compartment 0. Otherwise all nine
        // codes from '1' to '9' are refreshed, whatever `config.compartments` says.
        if (table_.CompartmentFlag(b) == 0) {
            server_.Refresh(b, 0, 0.0);
            continue;
        }
        for (std::uint8_t c = '1'; c <= '9'; ++c) server_.Refresh(b, c, 0.0);
    }
}

SimController::~SimController() = default;

void SimController::Receive(const std::uint8_t* bytes, std::size_t count, std::int64_t sentMs) {
    std::lock_guard lock(mutex_);
    // Arrival times for the whole batch are computed first. Paced, with the line free, a 7-byte
    // query sent at 100 has its last byte arrive at about 107.29 (7 × 1.0417 ms).
    const std::vector<double> arrivals = line_.Arrivals(count, static_cast<double>(sentMs));
    for (std::size_t i = 0; i < count; ++i) {
        for (const Request& r : reader_.Feed(bytes[i], arrivals[i])) Handle(r);
    }
    // The reject count is copied after each batch, so Stats shows it without asking the reader.
    stats_.rejectedFrames = reader_.RejectedFrames();
}

void SimController::Receive(const std::vector<std::uint8_t>& bytes, std::int64_t sentMs) {
    Receive(bytes.data(), bytes.size(), sentMs);
}

// The request is counted before the faults run, so lost requests are counted too. Every mode
// alters a copy before any mode is asked to admit it, and the first mode that refuses drops the
// request.
void SimController::Handle(const Request& received) {
    ++stats_.requests;
    FaultContext context{faultRandom_, stats_.requests};
    Request request = received;
    for (const auto& mode : faults_) mode->Alter(request, context);
    for (const auto& mode : faults_) {
        if (!mode->Admit(request, context)) {
            ++stats_.lostRequests;
            return;
        }
    }
    Reply reply;
    // Each answer frame becomes one chunk with no gap. Shapers may add chunks, a delay or a power
    // cut.
    for (Frame& f : Answer(request)) reply.chunks.push_back(Chunk{std::move(f), true, 0});
    for (const auto& mode : faults_) mode->Shape(request, reply, context);

    // Chunk start times accumulate: with `endMs` 107.3, a delay of 5 and gaps of 0 and 20, the
    // chunks start no earlier than 112.3 and 132.3. Paced, Send also waits until the line is free.
    double start = request.endMs + reply.delayMs;
    for (const Chunk& chunk : reply.chunks) {
        start += chunk.gapMs;
        line_.Send(chunk.bytes, start);
        if (chunk.isFrame) ++stats_.framesSent;
    }
    // Answer bytes already queued stay on the line; only the mode and the counter change.
    if (reply.powerCut) PowerCut();
}

// The mode block is served only for a query, and its compartment byte carries the enter or leave
// code. An empty result means the controller stays silent.
std::vector<Frame> SimController::Answer(const Request& rq) {
    if (rq.block == block::kMode) {
        if (rq.command != kQuery) return {};
        if (rq.compartment == kEnterMode) {
            communicationMode_ = true;
        } else if (rq.compartment == kLeaveMode) {
            communicationMode_ = false;
        } else {
            return {};
        }
        return {ModeAnswer(rq.compartment)};
    }
    if (!communicationMode_ && !BlockServer::AnsweredOutsideMode(rq.block)) return {};
    return server_.Serve(rq, rq.endMs);
}

// Non-digit bytes are skipped while the count is parsed, and the count wraps at 1000: "999"
// becomes "000", and " 7" becomes "008". Only the three digits are stored, without the NUL.
void SimController::PowerCut() {
    communicationMode_ = false;
    ++stats_.powerCuts;
    // The controller counts its power interrupts (three digits, block 1).
    if (const Element* e = catalogue_->Find(3, 0)) {
        const std::vector<std::uint8_t> old = memory_.ElementBytes(*e);
        int count = 0;
        for (std::uint8_t ch : old)
            count = ch >= '0' && ch <= '9' ? count * 10 + (ch - '0') : count;
        char text[8];
        std::snprintf(text, sizeof text, "%03d", (count + 1) % 1000);
        memory_.SetElementBytes(*e, std::vector<std::uint8_t>(text, text + 3));
    }
}

std::size_t SimController::Available(std::int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    return line_.Available(nowMs);
}

std::optional<std::uint8_t> SimController::Take(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    return line_.Take(nowMs);
}

// All due bytes are taken under one lock, so a concurrent Receive cannot run between them.
std::vector<std::uint8_t> SimController::TakeAll(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> out;
    while (auto b = line_.Take(nowMs)) out.push_back(*b);
    return out;
}

std::optional<std::int64_t> SimController::NextAvailableMs() const {
    std::lock_guard lock(mutex_);
    return line_.NextAtMs();
}

void SimController::DiscardOutput(std::int64_t nowMs) {
    std::lock_guard lock(mutex_);
    line_.DiscardArrived(nowMs);
}

// Added modes run after those from the configuration in each of Alter, Admit and Shape.
void SimController::AddFaultMode(std::unique_ptr<FaultMode> mode) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(mode));
}

bool SimController::AddFilling(double litres, std::int64_t atMs) {
    std::lock_guard lock(mutex_);
    if (!filling_) return false;
    filling_->Add(litres, static_cast<double>(atMs));
    return true;
}

bool SimController::EmptyFilling(std::int64_t atMs) {
    std::lock_guard lock(mutex_);
    if (!filling_) return false;
    filling_->Empty(static_cast<double>(atMs));
    return true;
}

std::optional<double> SimController::FilledLitres() const {
    std::lock_guard lock(mutex_);
    if (!filling_) return std::nullopt;
    return filling_->TotalLitres();
}

bool SimController::InCommunicationMode() const {
    std::lock_guard lock(mutex_);
    return communicationMode_;
}

void SimController::SetCommunicationMode(bool on) {
    std::lock_guard lock(mutex_);
    communicationMode_ = on;
}

SimStats SimController::Stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::vector<std::uint8_t> SimController::Payload(int b, std::uint8_t compartment, int row) const {
    std::lock_guard lock(mutex_);
    return memory_.Payload(b, compartment, row);
}

int SimController::RowsInUse(int b, std::uint8_t compartment) const {
    std::lock_guard lock(mutex_);
    return memory_.RowsInUse(b, compartment);
}

std::vector<std::uint8_t> SimController::ElementBytes(std::uint8_t identifier,
                                                      std::uint8_t compartment, int column,
                                                      int row) const {
    std::lock_guard lock(mutex_);
    const Element* e = catalogue_->Find(identifier, compartment, column, row);
    // Without the element the result is empty; the same happens when memory holds no row for it.
    return e == nullptr ? std::vector<std::uint8_t>{} : memory_.ElementBytes(*e);
}

// The bytes are copied as they are, with no trimming of padding.
std::string SimController::ElementText(std::uint8_t identifier, std::uint8_t compartment,
                                       int column, int row) const {
    const std::vector<std::uint8_t> b = ElementBytes(identifier, compartment, column, row);
    return {b.begin(), b.end()};
}

std::optional<float> SimController::ElementReal(std::uint8_t identifier, std::uint8_t compartment,
                                                int column, int row) const {
    // ElementBytes takes the lock itself, so this method takes none, and reading the value and
    // decoding it do not happen under one lock.
    const std::vector<std::uint8_t> b = ElementBytes(identifier, compartment, column, row);
    if (b.size() != 4) return std::nullopt;
    return ReadReal(b.data());
}

bool SimController::SetElementBytes(std::uint8_t identifier, std::uint8_t compartment, int column,
                                    int row, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    const Element* e = catalogue_->Find(identifier, compartment, column, row);
    // False when the catalogue has no such element or memory refuses the bytes.
    return e != nullptr && memory_.SetElementBytes(*e, bytes);
}

}  // namespace tvx::sim
