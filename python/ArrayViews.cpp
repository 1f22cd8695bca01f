#include "ArrayViews.h"

#include <chrono>
#include <thread>

namespace py = pybind11;

void useNumpy() {
    // Both guarded by the GIL.
    static bool ready = false;
    static bool underWay = false;
    while (!ready) {
        if (!underWay) {
            underWay = true;
            try {
                py::module_::import("numpy");
                (void)py::dtype::of<float>();
            } catch (...) {
                underWay = false;
                throw;
            }
            ready = true;
            return;
        }
        py::gil_scoped_release unlocked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

namespace {

template <class Element>
py::array rowsView(const Element* data, size_t rows, size_t columns, py::handle owner) {
    useNumpy();
    const auto elementBytes = py::ssize_t(sizeof(Element));
    const std::vector<py::ssize_t> shape{py::ssize_t(rows), py::ssize_t(columns)};
    const std::vector<py::ssize_t> strides{py::ssize_t(columns) * elementBytes, elementBytes};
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
