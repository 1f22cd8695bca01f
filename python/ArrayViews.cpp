/*
 * Wraps rows of floats, indices or bytes as two-dimensional numpy arrays through one template,
 * which takes the element type from the pointer and so gives the matching dtype.
 */
#include "ArrayViews.h"

namespace py = pybind11;

namespace {

template <class Element>
py::array rowsView(const Element* data, size_t rows, size_t columns, py::handle owner) {
    const auto elementBytes = py::ssize_t(sizeof(Element));
    const std::vector<py::ssize_t> shape{py::ssize_t(rows), py::ssize_t(columns)};
    // Strides count bytes: rows of three floats lie 12 bytes apart, their columns 4.
    const std::vector<py::ssize_t> strides{py::ssize_t(columns) * elementBytes, elementBytes};
    // Given a base, pybind11 refers to data in place and holds a reference to owner; without one
    // it would copy.
    py::array view = rows == 0 ? py::array(py::dtype::of<Element>(), shape, strides)
                               : py::array(py::dtype::of<Element>(), shape, strides, data, owner);
    view.attr("setflags")(py::arg("write") = false);
    return view;
}

}  // namespace

py::array floatRowsView(const float* data, size_t rows, size_t columns, py::handle owner) {
    return rowsView(data, rows, columns, owner);
}

py::array indexRowsView(const uint32_t* data, size_t rows, size_t columns, py::handle owner) {
    return rowsView(data, rows, columns, owner);
}

py::array byteRowsView(const uint8_t* data, size_t rows, size_t columns, py::handle owner) {
    return rowsView(data, rows, columns, owner);
}
