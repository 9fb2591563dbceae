#!/usr/bin/python3
"""Writes small ONNX models for featurecore's tests, benchmark and the stand-in
recognition service.

Run it with the system python (/usr/bin/python3): it needs Debian's python3-onnx
and python3-numpy.

  make_onnx_model.py conv OUT.onnx [--height 40] [--width 64] [--outputs 1024] [--dynamic]
      a small convolution network, weights from a fixed seed
  make_onnx_model.py passthrough OUT.onnx [--height 16] [--width 24] [--constant 1]
      feature[i] = input element i (NCHW order) for i < 1023, feature[1023] = the
      constant, so raw input values can be read back after normalisation
  make_onnx_model.py mobilenet OUT.onnx [--height 224] [--width 224]
      a MobileNet v1 shaped network (about 570 M multiply-adds) with 1024 outputs
  make_onnx_model.py mobilenetv2 OUT.onnx [--height 224] [--width 224]
      a MobileNetV2 shaped network (about 3.5 M parameters, 300 M multiply-adds
      at 224x224) with 1024 outputs; ReLU6 as Clip of opset 10, whose bounds
      are attributes, the form OpenCV 4.6 reads
"""

import argparse
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = 13
FEATURE_LENGTH = 1024


class Graph:
    def __init__(self, seed):
        self.nodes = []
        self.initializers = []
        self.rng = np.random.default_rng(seed)
        self.count = 0

    def name(self, prefix):
        self.count += 1
        return f"{prefix}_{self.count}"

    def const(self, array, prefix="w"):
        name = self.name(prefix)
        self.initializers.append(numpy_helper.from_array(np.asarray(array), name))
        return name

    def node(self, op, inputs, **attrs):
        out = self.name(op.lower())
        self.nodes.append(helper.make_node(op, inputs, [out], **attrs))
        return out

    def conv(self, x, cin, cout, kernel, stride, group=1):
        # He initialisation keeps activations of raw 0..255 input in range
        fan_in = (cin // group) * kernel * kernel
        w = self.rng.normal(0.0, np.sqrt(2.0 / fan_in),
                            (cout, cin // group, kernel, kernel)).astype(np.float32)
        b = np.zeros(cout, dtype=np.float32)
        pad = kernel // 2
        return self.node("Conv", [x, self.const(w), self.const(b, "b")],
                         kernel_shape=[kernel, kernel], strides=[stride, stride],
                         pads=[pad, pad, pad, pad], group=group)

    def gemm(self, x, weight, bias):
        # weight as [outputs, inputs] with transB, the layout OpenCV's importer expects
        return self.node("Gemm", [x, self.const(np.ascontiguousarray(weight.T)),
                                  self.const(bias, "b")], transB=1)


def save(graph, output, in_shape, out_count, path, opset=OPSET):
    inp = helper.make_tensor_value_info("input", TensorProto.FLOAT, in_shape)
    out = helper.make_tensor_value_info("feature", TensorProto.FLOAT, [1, out_count])
    graph.nodes.append(helper.make_node("Identity", [output], ["feature"]))
    model = helper.make_model(
        helper.make_graph(graph.nodes, "featurecore_test", [inp], [out],
                          graph.initializers),
        opset_imports=[helper.make_opsetid("", opset)],
        producer_name="make_onnx_model")
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, path)


def make_conv(args):
    g = Graph(args.seed)
    x = g.conv("input", 3, 4, 3, 2)
    x = g.node("Relu", [x])
    x = g.node("MaxPool", [x], kernel_shape=[2, 2], strides=[2, 2])
    x = g.node("Flatten", [x], axis=1)
    h = (args.height + 1) // 2 // 2
    w = (args.width + 1) // 2 // 2
    flat = 4 * h * w
    weight = g.rng.normal(0.0, np.sqrt(1.0 / flat), (flat, args.outputs)).astype(np.float32)
    bias = g.rng.normal(0.0, 0.1, args.outputs).astype(np.float32)
    x = g.gemm(x, weight, bias)
    shape = ["height", "width"] if args.dynamic else [args.height, args.width]
    save(g, x, [1, 3] + shape, args.outputs, args.output)


def make_passthrough(args):
    g = Graph(args.seed)
    flat = 3 * args.height * args.width
    if flat < FEATURE_LENGTH - 1:
        sys.exit("passthrough: the input needs at least 1023 elements")
    # A selection matrix: exact for integer inputs, one non-zero per column.
    weight = np.zeros((flat, FEATURE_LENGTH), dtype=np.float32)
    for i in range(FEATURE_LENGTH - 1):
        weight[i, i] = 1.0
    bias = np.zeros(FEATURE_LENGTH, dtype=np.float32)
    bias[FEATURE_LENGTH - 1] = args.constant
    x = g.node("Flatten", ["input"], axis=1)
    x = g.gemm(x, weight, bias)
    save(g, x, [1, 3, args.height, args.width], FEATURE_LENGTH, args.output)


def make_mobilenet(args):
    g = Graph(args.seed)
    x = g.node("Relu", [g.conv("input", 3, 32, 3, 2)])
    cin = 32
    blocks = [(64, 1), (128, 2), (128, 1), (256, 2), (256, 1), (512, 2),
              (512, 1), (512, 1), (512, 1), (512, 1), (512, 1), (1024, 2), (1024, 1)]
    for cout, stride in blocks:
        x = g.node("Relu", [g.conv(x, cin, cin, 3, stride, group=cin)])
        x = g.node("Relu", [g.conv(x, cin, cout, 1, 1)])
        cin = cout
    x = g.node("GlobalAveragePool", [x])
    x = g.node("Flatten", [x], axis=1)
    save(g, x, [1, 3, args.height, args.width], FEATURE_LENGTH, args.output)


def make_mobilenetv2(args):
    g = Graph(args.seed)

    def conv_bn_relu6(x, cin, cout, kernel, stride, group=1):
        # batch normalisation folded into the convolution, as exporters do
        return g.node("Clip", [g.conv(x, cin, cout, kernel, stride, group)], min=0.0, max=6.0)

    x = conv_bn_relu6("input", 3, 32, 3, 2)
    cin = 32
    # (expansion, output channels, repeats, first stride)
    settings = [(1, 16, 1, 1), (6, 24, 2, 2), (6, 32, 3, 2), (6, 64, 4, 2),
                (6, 96, 3, 1), (6, 160, 3, 2), (6, 320, 1, 1)]
    for expansion, cout, repeats, first_stride in settings:
        for i in range(repeats):
            stride = first_stride if i == 0 else 1
            hidden = cin * expansion
            y = x
            if expansion != 1:
                y = conv_bn_relu6(y, cin, hidden, 1, 1)
            y = conv_bn_relu6(y, hidden, hidden, 3, stride, group=hidden)
            y = g.conv(y, hidden, cout, 1, 1)
            x = g.node("Add", [x, y]) if stride == 1 and cin == cout else y
            cin = cout
    x = conv_bn_relu6(x, cin, 1280, 1, 1)
    x = g.node("GlobalAveragePool", [x])
    x = g.node("Flatten", [x], axis=1)
    weight = g.rng.normal(0.0, np.sqrt(1.0 / 1280), (1280, FEATURE_LENGTH)).astype(np.float32)
    x = g.gemm(x, weight, np.zeros(FEATURE_LENGTH, dtype=np.float32))
    save(g, x, [1, 3, args.height, args.width], FEATURE_LENGTH, args.output, opset=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["conv", "passthrough", "mobilenet", "mobilenetv2"])
    parser.add_argument("output", help="ONNX file to write")
    parser.add_argument("--height", type=int)
    parser.add_argument("--width", type=int)
    parser.add_argument("--outputs", type=int, default=FEATURE_LENGTH,
                        help="output values of the conv model")
    parser.add_argument("--constant", type=float, default=1.0,
                        help="last output of the passthrough model")
    parser.add_argument("--dynamic", action="store_true",
                        help="conv model with symbolic height and width")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    defaults = {"conv": (40, 64), "passthrough": (16, 24), "mobilenet": (224, 224),
                "mobilenetv2": (224, 224)}
    height, width = defaults[args.kind]
    args.height = args.height or height
    args.width = args.width or width
    if args.height <= 0 or args.width <= 0 or args.outputs <= 0:
        sys.exit("sizes must be positive")
    {"conv": make_conv, "passthrough": make_passthrough,
     "mobilenet": make_mobilenet, "mobilenetv2": make_mobilenetv2}[args.kind](args)


if __name__ == "__main__":
    main()
