#pragma once

namespace tvx {

// The three kinds of page the window shows: System Data, the product list, a compartment.
enum class PageKind { SystemData, ProductList, Compartment };

}  // namespace tvx
