#pragma once

class QComboBox;

namespace norvelle {

// A screen reader names the drop-down by what it chooses (its accessible
// name, else the label it is the buddy of) and reads the entry it shows as
// its value: the selected one of its entries, which are its children, each
// pressed to choose it. The toolkit on Linux names a drop-down by the entry
// it shows, so that a unit box says only "kg" and a reason box only "تلف".
// A drop-down in a FormRow is named by its label so already.
void nameChoiceByPurpose(QComboBox* box);

} // namespace norvelle
