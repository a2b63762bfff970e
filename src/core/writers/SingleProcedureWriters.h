#pragma once
// Writers that consist of a single procedure each, registered under their
// program names.

namespace quilvarte::engine {
struct ConversionContext;
}

namespace quilvarte::writers {

/// Writes the "Paghe Orpes" hours record of the employee whose lines have just
/// ended, from the Orpes accumulators, to the second output ("input_1").
void A_OrpesINPUT_1(engine::ConversionContext& ctx);

} // namespace quilvarte::writers
