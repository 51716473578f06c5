// The object through which layer commands run on one document. It holds
// nothing but the document; the document creates it and deletes it with
// itself.
#pragma once

namespace paint {

class Pic;

class c_layer_ops {
public:
    explicit c_layer_ops(Pic* doc) : doc(doc) {}

    Pic* doc;  // not owned
};

// The document's layer operations; null for a null document.
c_layer_ops* get_layer_ops(Pic* doc);

}  // namespace paint
