#!/usr/bin/env python3
"""Command-line tests of dravel-tool: one table of cases, run against the
native program or against dravel-tool.exe under Wine.

  run_tool_tests.py --program build/default/dravel-tool/dravel-tool --data converter/tests/data --work DIR
  run_tool_tests.py --program .../dravel-tool.exe --wine wine --launcher .../lone_surrogate_launcher.exe
                    --holder .../hold_open_launcher.exe ...

With --viewer, the cases of sontrak-view's messages about files it cannot
use run too.

Each case runs in a fresh folder holding the fixtures below. Expected texts
use {placeholders} for what differs between the targets.
"""

import argparse
import errno
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read(path):
    with open(path, "rb") as file:
        return file.read()


def fixtures(data):
    """The files every case folder starts with."""
    own = os.path.join(HERE, "data")
    broken = b'<?xml version="1.0"?>\n<patchs><patch></patchs>'
    return {
        # Mirrored, double-sided, skipped (踢脚板, key B003 like 活动层板) and a NaN width (B004).
        "job.xml": read(os.path.join(own, "needs_look.xml")),
        # Mirrored and double-sided only.
        "info.xml": read(os.path.join(own, "for_information.xml")),
        # Three panels, the second skipped (W 0); keys A001, A002, idx-2.
        "three.Sontrak.xml": read(os.path.join(data, "reverse", "three_panels.sontrak.xml")),
        "codes.txt": "# 返工\r\nB003 \r\n\r\nB004  # 底板\r\nZZ9\r\n".encode(),
        "no_codes.txt": b"# nothing to re-cut\n",
        # Notepad's "Unicode" and "ANSI".
        "codes16.txt": "# 返工\r\nB002\r\n".encode("utf-16"),
        # Saved as UTF-16 by a program that writes no byte-order mark, in both byte orders.
        "codes16le.txt": "# 返工\r\nB002\r\n".encode("utf-16-le"),
        "codes16be.txt": "B002\n".encode("utf-16-be"),
        "codes_nul.txt": b"B0\x002\n",
        "codes_gbk.txt": "# 返工\r\nB002  # 侧板\r\n".encode("gbk"),
        "dtd.xml": b'<?xml version="1.0"?>\n<!DOCTYPE patchs>\n<patchs/>',
        "other_root.xml": b"<orders><order/></orders>",
        "中文/任务.xml": read(os.path.join(own, "for_information.xml")),
        # A folder for batch: two inputs, outputs of earlier runs (ours and
        # back's, any case) that must not be taken as inputs, a broken file,
        # a folder whose name looks like an input and a file that is no XML.
        "jobs/a.xml": read(os.path.join(own, "for_information.xml")),
        "jobs/b.XML": read(os.path.join(own, "needs_look.xml")),
        "jobs/old.Sontrak.xml": broken,
        "jobs/old.MIRELDA.XML": broken,
        "jobs/broken.xml": broken,
        "jobs/notes.txt": b"not a job",
        # Files an operator gets wrong: names with spaces in a Chinese folder.
        "订单 一/样品 板件.xml": read(os.path.join(own, "for_information.xml")),
        "订单 一/只读 输出.xml": OLD_OUTPUT,
        "订单 一/占用 输出.xml": OLD_OUTPUT,
        # sontrak-view writes only pages.
        "订单 一/只读 页面.html": OLD_OUTPUT,
        "订单 一/占用 页面.html": OLD_OUTPUT,
    }


OLD_OUTPUT = b"<old>an earlier output, kept when the new one cannot be written</old>\n"


FOLDERS = ["jobs/folder.xml", "empty_folder"]


def posix_error(code):
    return f"{os.strerror(code)} (os error {code})"


DESCRIPTIONS = {
    "posix": {"missing": posix_error(errno.ENOENT), "missing_folder": posix_error(errno.ENOENT),
              "read_folder": posix_error(errno.EISDIR), "list_file": posix_error(errno.ENOTDIR),
              "folder_taken": posix_error(errno.EEXIST), "disk_full": posix_error(errno.ENOSPC),
              "read_only_disk": posix_error(errno.EROFS), "sep": "/"},
    "windows": {"missing": "File not found. (os error 2)", "missing_folder": "Path not found. (os error 3)",
                "read_folder": "Access denied. (os error 5)", "list_file": "Invalid name. (os error 123)",
                "folder_taken": "File already exists. (os error 183)",
                "disk_full": "Disk full. (os error 112)",
                "read_only_file": "Access denied. (os error 5)",
                "held_for_reading": "Sharing violation. (os error 32)",
                "held_for_replacing": "Sharing violation. (os error 32)", "sep": "\\"},
}

HINT = "（运行 dravel-tool --help 查看用法）"
THREE_BACK = "three_panels.mirelda.xml"  # expected reverse conversion of three.Sontrak.xml

# What each rule tells the operator to do, at the end of its line.
FIX_NUMBER = " → 在设计软件中改正这个数值后重新导出"
FIX_OUTSIDE = " → 在预览页面中查看这块板，在设计软件中改正孔槽位置或轮廓后重新导出"
FIX_SKIPPED = " → 需要这块板时，在设计软件中设置它的宽度和深度后重新导出"
FIX_OUTLINE = " → 在设计软件中给这块板画出轮廓后重新导出"
FIX_MISSING = " → 检查条码是否输错，或是否选错了文件"
FIX_NEGATIVE = " → 在设计软件中把这块板的尺寸改为正数后重新导出"
FIX_NO_BARCODE = " → 在设计软件中给这块板设置条码后重新导出"
FIX_SHARED = " → 在设计软件中给每块板设置各自的条码后重新导出"

# The findings of job.xml (needs_look.xml) as every command lists them, in a panel list's own words.
JOB_ERRORS = ("错误: #4 [B004] 底板: 数值无效（无法读取或不是有限数）: width=\"NaN\"" + FIX_NUMBER + "\n"
              "错误: #4 [B004] 底板: 正面 points 轮廓: 2 个顶点的位置无法读取，第一个为 'NaN -0 0'" + FIX_NUMBER + "\n"
              "错误: #4 [B004] 底板: 正面 开料轮廓（points 轮廓减去封边）: 2 个顶点的位置无法读取，第一个为 'NaN 1 0'"
              + FIX_NUMBER + "\n")
OUTSIDE = ("正面: 3 个孔槽超出外轮廓范围，最远超出 150，第一个为 hole 垂直孔 '孔5' 位于 (500, -50)"
           "（板件没有 points 轮廓：按尺寸生成的轮廓在 y ≥ 0，孔槽在 y < 0）" + FIX_OUTSIDE)
SKIPPED = "#3 [B003] 踢脚板: 尺寸为 0，未转换：宽度 width 为 0（缺失或无法读取也按 0 计）" + FIX_SKIPPED
JOB_FINDINGS = JOB_ERRORS + "警告: #2 [B003] 活动层板: " + OUTSIDE + "\n警告: " + SKIPPED + "\n"
JOB_SUMMARY = "需检查 2 项：加工超出轮廓 1 项、跳过的板件 1 项，可用 sontrak-view 查看\n"
REFUSED = "（确认无误后可加 --force 强制写入）"
INFO_FINDINGS = "警告: #3 [B003] 活动层板: " + OUTSIDE + "\n"
INFO_NOTES = """说明: #2 [B002] 侧板A: 双面都有垂直孔，反面不做 Y 镜像
说明: #2 [B002] 侧板A: 反面孔槽 X 镜像 (width−x)
说明: #3 [B003] 活动层板: 垂直孔全在反面，整板翻面（层板：X 镜像）
"""
INFO_SUMMARY = "需检查 1 项：加工超出轮廓 1 项，可用 sontrak-view 查看\n"
# A production document's findings in its own words; its third panel has no Barcode0.
THREE_FINDINGS = ("错误: #2 [A002] （无名称）: Face0 没有外轮廓（OutLine），此面无法检查" + FIX_OUTLINE + "\n"
                  "错误: #3 [无条码] 背板: 数值无效（无法读取或不是有限数）: FBFace=\"0.0 0.0\"" + FIX_NUMBER + "\n"
                  "警告: #1 [A001] 左侧板: Face5: 3 个孔槽超出外轮廓范围，最远超出 718，第一个为 HorizontalDrill '孔' "
                  "位于 (720, -280)" + FIX_OUTSIDE + "\n"
                  "警告: #2 [A002] （无名称）: 尺寸为 0，未转换：宽度 W 为 0（缺失或无法读取也按 0 计）" + FIX_SKIPPED + "\n"
                  "警告: #3 [无条码] 背板: 没有条码 Barcode0" + FIX_NO_BARCODE + "\n")


def indented(lines):
    return "".join("  " + line + "\n" for line in lines.splitlines())


CHECK_JOB = ("job.xml\n  Mirelda 板件清单（convert 方向）: 板件 4 块，转换 3 块，跳过 1 块\n" + indented(JOB_FINDINGS) +
             "  结论: 5 项需要检查（错误 3 项，警告 2 项）；说明 3 项（-v 显示）\n")
CHECK_INFO = ("info.xml\n  Mirelda 板件清单（convert 方向）: 板件 3 块，转换 3 块，跳过 0 块\n" + indented(INFO_FINDINGS) +
              "  结论: 1 项需要检查（错误 0 项，警告 1 项）；说明 3 项（-v 显示）\n")
CHECK_INFO_VERBOSE = ("info.xml\n  Mirelda 板件清单（convert 方向）: 板件 3 块，转换 3 块，跳过 0 块\n" +
                      indented(INFO_FINDINGS + INFO_NOTES) + "  结论: 1 项需要检查（错误 0 项，警告 1 项）\n")
CHECK_THREE = ("three.Sontrak.xml\n  Sontrak 生产文件（back 方向）: 板件 3 块，转换 2 块，跳过 1 块\n" +
               indented(THREE_FINDINGS) + "  结论: 5 项需要检查（错误 2 项，警告 3 项）\n")


def case(name, args, stderr="", rc=0, stdout="", files=None, absent=(), setup=None, only=None,
         run="plain", same=(), links=None, read_only=(), hold=None, program="tool"):
    """`stdout` is a text, or a file name whose content standard output must
    equal; `files` maps a path to its expected content (bytes, a fixture name
    in the data folder as "data:NAME", or "any"); `same` lists pairs of paths
    whose contents must be equal; `links` maps a path to "symlink:TARGET",
    "hard:TARGET" or "fifo"; `read_only` takes the write permission from
    files; `hold` is (sharing, path): another program holds that file open
    while the program runs (Windows only); `program` is "tool" or "viewer"."""
    return dict(name=name, args=args, stderr=stderr, rc=rc, stdout=stdout, files=files or {},
                absent=absent, setup=setup or {}, only=only, run=run, same=same, links=links or {},
                read_only=read_only, hold=hold, program=program)


SAME_FILE = "拒绝写入 {}: 它与输入文件 {} 是同一个文件，输入不会被覆盖\n"
# The job as it was, to compare with after a refusal.
KEPT = {"kept.xml": "file:job.xml", "kept.Sontrak.xml": "file:three.Sontrak.xml"}
UNCHANGED = (("job.xml", "kept.xml"), ("three.Sontrak.xml", "kept.Sontrak.xml"))


def explained(action, path, reason, system):
    """A message of the operator's programs: the reason the operator can act
    on, then the system's text."""
    return f"{action} {path}: {reason}: {{{system}}}\n"


IS_FOLDER = "是文件夹，不是文件"
IS_FILE = "是文件，不是文件夹"
READ_ONLY = "文件只读"
IN_USE = "文件正被其他程序使用，请关闭后重试"
SAMPLE = "订单 一/样品 板件.xml"
READ_ONLY_OUTPUT = "订单 一/只读 输出.xml"
HELD_OUTPUT = "订单 一/占用 输出.xml"
READ_ONLY_PAGE = "订单 一/只读 页面.html"
HELD_PAGE = "订单 一/占用 页面.html"


CASES = [
    # Help, version and usage errors (status 2, one line on standard error);
    # an argument that is not Unicode text is dravel's failure, status 1.
    case("version", ["--version"], stdout="dravel-tool {version}\n"),
    case("help is Chinese with the English names", ["--help"], stdout="re:^dravel-tool: .*convert IN .*back .*check .*batch +DIR"),
    case("help of a subcommand", ["help", "back"], stdout="re:^用法: dravel-tool back IN .*--barcodes FILE"),
    case("subcommand --help", ["check", "--help"], stdout="re:^用法: dravel-tool check IN\\.\\.\\."),
    case("no arguments", [], "dravel-tool: 缺少子命令" + HINT + "\n", rc=2),
    case("unknown subcommand", ["conver", "job.xml"], "dravel-tool: 没有子命令 conver" + HINT + "\n", rc=2),
    case("unknown option named", ["convert", "job.xml", "--frobnicate"],
         "dravel-tool: convert 不认识选项 --frobnicate" + HINT + "\n", rc=2, absent=["job.Sontrak.xml"]),
    case("option of another subcommand", ["check", "job.xml", "-q"],
         "dravel-tool: check 不认识选项 -q" + HINT + "\n", rc=2),
    case("output and standard output together", ["back", "three.Sontrak.xml", "-o", "x.xml", "--stdout"],
         "dravel-tool: 选项 -o 和 --stdout 不能同时使用" + HINT + "\n", rc=2, absent=["x.xml"]),
    case("option without its value", ["convert", "job.xml", "-b"],
         "dravel-tool: 选项 -b 缺少参数" + HINT + "\n", rc=2),
    case("argument that is not UTF-8", [b"convert", b"a\xff.xml"],
         "参数不是有效的 Unicode 文本: 第 2 个参数\n", rc=1, only="posix"),
    case("argument with an unpaired surrogate", [],
         "参数不是有效的 Unicode 文本: 第 1 个参数\n", rc=1, only="windows", run="launcher"),

    # convert and back: written only when the findings allow it.
    case("convert: an error finding writes nothing and leaves the output as it was", ["convert", "job.xml", "-o", "old.xml"],
         JOB_FINDINGS + "未写入 old.xml: 有 3 项错误" + REFUSED + "\n", rc=1,
         setup={"old.xml": "old document"}, files={"old.xml": "old document"}),
    case("convert --force: written anyway and said so", ["convert", "job.xml", "-q", "--force", "-o", "out/新.xml"],
         JOB_FINDINGS + "已按 --force 写入，其中有 3 项错误\n" + JOB_SUMMARY +
         "已写入 out/新.xml: 板件 3 块（选中 4 块，跳过 1 块）\n",
         files={"out/新.xml": "convert:job.xml"}),
    case("convert: warnings are written with one summary line", ["convert", "info.xml"],
         INFO_FINDINGS + INFO_SUMMARY + "已写入 info.Sontrak.xml: 板件 3 块（选中 3 块，跳过 0 块）\n",
         files={"info.Sontrak.xml": "any"}),
    case("convert -v: the notes too, without ⚠", ["convert", "info.xml", "-v", "-q", "-o", "x.xml"],
         INFO_FINDINGS + INFO_NOTES + INFO_SUMMARY + "已写入 x.xml: 板件 3 块（选中 3 块，跳过 0 块）\n",
         files={"x.xml": "any"}),
    case("convert writes what dravel's rule names, in a Chinese folder", ["convert", "中文/任务.xml", "-q"],
         INFO_FINDINGS + INFO_SUMMARY + "已写入 中文/任务.Sontrak.xml: 板件 3 块（选中 3 块，跳过 0 块）\n",
         files={"中文/任务.Sontrak.xml": "any"}),
    case("Windows paths with backslashes", ["convert", "jobs\\a.xml", "-q", "-o", "out\\sub\\a.xml"],
         INFO_FINDINGS + INFO_SUMMARY + "已写入 out\\sub\\a.xml: 板件 3 块（选中 3 块，跳过 0 块）\n",
         files={"out/sub/a.xml": "any"}, only="windows"),
    case("convert --stdout: the document alone on standard output", ["convert", "--stdout", "job.xml", "-q", "--force"],
         JOB_FINDINGS + "已按 --force 写入，其中有 3 项错误\n" + JOB_SUMMARY +
         "已输出到标准输出: 板件 3 块（选中 4 块，跳过 1 块）\n",
         stdout="file:full.Sontrak.xml", setup={"full.Sontrak.xml": "convert:job.xml"}),
    case("convert --stdout with an error finding: nothing on standard output", ["convert", "--stdout", "job.xml", "-q"],
         JOB_FINDINGS + "未写入 标准输出: 有 3 项错误" + REFUSED + "\n", rc=1),
    case("re-cut with a barcode without panel fails", ["convert", "job.xml", "-q", "-b", "B002", "-b", "NOPE"],
         "警告: 条码 NOPE 没有对应的板件" + FIX_MISSING + "\n未写入 job.Sontrak.xml: 条码没有对应的板件: NOPE" + REFUSED + "\n",
         rc=1, absent=["job.Sontrak.xml"]),
    case("re-cut with a barcode without panel, forced", ["convert", "job.xml", "-q", "-b", "B002", "-b", "NOPE", "--force"],
         "警告: 条码 NOPE 没有对应的板件" + FIX_MISSING + "\n已按 --force 写入，其中 1 个条码没有对应的板件\n"
         "需检查 1 项：条码没有对应的板件 1 项，可用 sontrak-view 查看\n"
         "已写入 job.Sontrak.xml: 板件 1 块（选中 1 块，跳过 0 块）\n",
         files={"job.Sontrak.xml": "panels:B002"}),
    case("barcode file and -b together; errors and missing barcodes both refuse",
         ["convert", "job.xml", "-q", "--barcodes", "codes.txt", "--stdout"],
         JOB_ERRORS.replace("#4", "#3") + "警告: 条码 ZZ9 没有对应的板件" + FIX_MISSING + "\n"
         "警告: #1 [B003] 活动层板: " + OUTSIDE + "\n警告: " + SKIPPED.replace("#3", "#2") + "\n"
         "未写入 标准输出: 有 3 项错误，条码没有对应的板件: ZZ9" + REFUSED + "\n", rc=1),
    case("barcode list saved as UTF-16", ["convert", "job.xml", "-q", "--barcodes", "codes16.txt", "--stdout"],
         "已输出到标准输出: 板件 1 块（选中 1 块，跳过 0 块）\n", stdout="panels:B002"),
    case("barcode list saved as GBK", ["convert", "job.xml", "-q", "--barcodes", "codes_gbk.txt", "--stdout"],
         "已输出到标准输出: 板件 1 块（选中 1 块，跳过 0 块）\n", stdout="panels:B002"),
    case("barcode lists saved as UTF-16 without a byte-order mark",
         ["convert", "job.xml", "-q", "--barcodes", "codes16le.txt", "--barcodes", "codes16be.txt", "--stdout"],
         "已输出到标准输出: 板件 1 块（选中 1 块，跳过 0 块）\n", stdout="panels:B002"),
    case("a barcode list whose zero bytes fit no UTF-16 is refused, saying so",
         ["convert", "job.xml", "--barcodes", "codes_nul.txt"],
         "条码文件 codes_nul.txt 含有 NUL 字节，可能是没有字节顺序标记（BOM）的 UTF-16 文本，无法识别；"
         "请另存为 UTF-8 或带 BOM 的 UTF-16（记事本中的 “Unicode”）\n", rc=1, absent=["job.Sontrak.xml"]),
    case("no barcode matches: said so, not as a job without panels, with the nearest barcodes",
         ["convert", "job.xml", "-b", "X1", "-b", "BOO3"],
         "BOO3: 是否是 B003？\njob.xml: 指定的条码都没有对应的板件: X1, BOO3\n", rc=1, absent=["job.Sontrak.xml"]),
    case("a re-cut's missing barcode gets the nearest ones",
         ["convert", "job.xml", "-q", "-b", "B002", "-b", "B0002"],
         "警告: 条码 B0002 没有对应的板件" + FIX_MISSING + "\nB0002: 是否是 B002？\n"
         "未写入 job.Sontrak.xml: 条码没有对应的板件: B0002" + REFUSED + "\n", rc=1, absent=["job.Sontrak.xml"]),
    case("a document without panels keeps the core's text", ["convert", "other_root.xml", "-b", "X1"],
         "other_root.xml: 未找到任何板件 (<plate>) 数据（指定的条码: X1）\n", rc=1,
         absent=["other_root.Sontrak.xml"]),
    case("barcode file without barcodes", ["convert", "job.xml", "--barcodes", "no_codes.txt"],
         "条码文件 no_codes.txt 中没有条码\n", rc=1, absent=["job.Sontrak.xml"]),
    case("missing barcode file", ["convert", "job.xml", "--barcodes", "nope.txt"],
         "无法读取条码文件 nope.txt: {missing}\n", rc=1),
    case("convert of a Sontrak document names back", ["convert", "three.Sontrak.xml"],
         "three.Sontrak.xml: 这是 Sontrak 生产文件（含 PanelProduc 板件，没有 plate），不是 Mirelda 板件清单；"
         "转回 Mirelda 请用 dravel-tool back\n",
         rc=1, absent=["three.Sontrak.Sontrak.xml"]),
    case("missing input", ["convert", "nope.xml"], "无法读取 nope.xml: {missing}\n", rc=1),
    case("a parse error names the file, the core's text unchanged", ["convert", "dtd.xml", "-o", "out.xml"],
         "dtd.xml: XML 解析失败: XML with DTD detected (文件不完整或不是板件清单，请重新导出)\n", rc=1,
         absent=["out.xml"]),
    case("output path is a folder: the failure alone with -q", ["convert", "info.xml", "-q", "-o", "empty_folder"],
         "输出路径是文件夹，不是文件: empty_folder\n", rc=1),

    # An output that is an input, however it is named, is refused before
    # anything is read; the input stays as it was.
    *[case(f"output is the input: {how}", args, SAME_FILE.format(output, input), rc=1, setup=KEPT,
           same=UNCHANGED, links=links, only=only)
      for how, args, output, input, links, only in [
          ("same path", ["convert", "job.xml", "-o", "job.xml"], "job.xml", "job.xml", {}, None),
          ("./ prefix", ["convert", "job.xml", "-o", "./job.xml"], "./job.xml", "job.xml", {}, None),
          ("other case", ["convert", "job.xml", "-o", "JOB.XML"], "JOB.XML", "job.xml", {}, "windows"),
          ("trailing space", ["convert", "job.xml", "-o", "job.xml "], "job.xml ", "job.xml", {}, "windows"),
          ("trailing dot", ["convert", "job.xml", "-o", "job.xml."], "job.xml.", "job.xml", {}, "windows"),
          ("symbolic link", ["convert", "job.xml", "-o", "link.xml"], "link.xml", "job.xml",
           {"link.xml": "symlink:job.xml"}, None),
          ("hard link", ["convert", "job.xml", "-q", "-o", "hard.xml"], "hard.xml", "job.xml",
           {"hard.xml": "hard:job.xml"}, None),
          ("the default path through a link", ["back", "three.Sontrak.xml"], "three.Mirelda.xml",
           "three.Sontrak.xml", {"three.Mirelda.xml": "symlink:three.Sontrak.xml"}, None),
          ("back, same path", ["back", "three.Sontrak.xml", "-o", "three.Sontrak.xml"], "three.Sontrak.xml",
           "three.Sontrak.xml", {}, None),
          ("the barcode file", ["convert", "job.xml", "--barcodes", "codes.txt", "-o", "codes.txt"],
           "codes.txt", "codes.txt", {}, None),
      ]],

    # back
    case("back equals the reverse conversion", ["back", "three.Sontrak.xml", "--force"],
         THREE_FINDINGS + "已按 --force 写入，其中有 2 项错误\n"
         "需检查 3 项：加工超出轮廓 1 项、跳过的板件 1 项、缺少条码 1 项，可用 sontrak-view 查看\n"
         "已写入 three.Mirelda.xml: 板件 2 块（选中 3 块，跳过 1 块）\n",
         files={"three.Mirelda.xml": "data:" + THREE_BACK}),
    case("back with an error finding in the Sontrak document writes nothing", ["back", "-q", "three.Sontrak.xml"],
         THREE_FINDINGS + "未写入 three.Mirelda.xml: 有 2 项错误" + REFUSED + "\n", rc=1,
         absent=["three.Mirelda.xml"]),
    case("back by barcode", ["back", "three.Sontrak.xml", "-q", "-b", "A001", "-o", "recut.xml"],
         THREE_FINDINGS.splitlines(True)[2] + "需检查 1 项：加工超出轮廓 1 项，可用 sontrak-view 查看\n"
         "已写入 recut.xml: 板件 1 块（选中 1 块，跳过 0 块）\n", files={"recut.xml": "any"}),
    case("back of a panel list names convert", ["back", "job.xml"],
         "job.xml: 这是 Mirelda 板件清单（含 plate 板件），不是 Sontrak 生产文件；转为 Sontrak 请用 dravel-tool convert\n",
         rc=1, absent=["job.Mirelda.xml"]),

    # check: status 0, 1 and 2; nothing written.
    case("check: nothing needs a look, the notes only counted", ["check", "clean.xml"],
         stdout="clean.xml\n  Mirelda 板件清单（convert 方向）: 板件 1 块，转换 1 块，跳过 0 块\n  结论: 没有需要检查的项目；说明 2 项（-v 显示）\n",
         setup={"clean.xml": "plates:B002"}),
    case("check: a warning needs a look; notes counted", ["check", "info.xml"], stdout=CHECK_INFO, rc=1,
         absent=["info.Sontrak.xml"]),
    case("check -v: the notes listed", ["check", "-v", "info.xml"], stdout=CHECK_INFO_VERBOSE, rc=1),
    case("check: errors and warnings of a mixed job", ["check", "job.xml"], stdout=CHECK_JOB, rc=1,
         absent=["job.Sontrak.xml"]),
    case("check: both directions and a total", ["check", "info.xml", "three.Sontrak.xml"],
         stdout=CHECK_INFO + CHECK_THREE + "合计: 2 个文件，2 个需要检查，0 个无法检查\n", rc=1),
    case("check --json: the counts of the findings library, one line per file", ["check", "--json", "job.xml", "info.xml"],
         stdout="json:job.xml=4,1,3,2,3;info.xml=3,0,0,1,3", rc=1),
    case("check: unreadable and unknown files give status 2, the others are still reported",
         ["check", "nope.xml", "info.xml", "other_root.xml", "dtd.xml", "jobs"],
         "无法读取 nope.xml: {missing}\n"
         "other_root.xml: 未找到任何板件 (<plate>) 数据\n"
         "dtd.xml: XML 解析失败: XML with DTD detected (文件不完整或不是板件清单，请重新导出)\n"
         "无法读取 jobs: 是文件夹，不是文件: {read_folder}\n",
         stdout=CHECK_INFO + "合计: 5 个文件，1 个需要检查，4 个无法检查\n", rc=2),
    case("check --json: a line for every file, one that cannot be checked included; the messages unchanged",
         ["check", "--json", "nope.xml", "info.xml", "dtd.xml", "jobs"],
         "无法读取 nope.xml: {missing}\n"
         "dtd.xml: XML 解析失败: XML with DTD detected (文件不完整或不是板件清单，请重新导出)\n"
         "无法读取 jobs: 是文件夹，不是文件: {read_folder}\n",
         stdout="json:nope.xml=error:read;info.xml=3,0,0,1,3;dtd.xml=error:conversion;jobs=error:read", rc=2),

    # batch
    case("batch: inputs converted beside them, earlier outputs left alone, a file with errors and a broken file failed",
         ["batch", "jobs"],
         "[1/3] a.xml: 板件 3 块（选中 3 块，跳过 0 块）\n" + indented(INFO_FINDINGS) + "  " + INFO_SUMMARY +
         "[2/3] b.XML: 失败: 有 3 项错误，未写入 jobs{sep}b.Sontrak.xml\n" + indented(JOB_FINDINGS) +
         "[3/3] broken.xml: 失败: XML 解析失败: expected 'patch' tag, not 'patchs' at 2:16 (文件不完整或不是板件清单，请重新导出)\n"
         "合计: 3 个文件，成功 1 个，失败 2 个\n",
         rc=1, files={"jobs/a.Sontrak.xml": "any"},
         absent=["jobs/b.Sontrak.xml", "jobs/broken.Sontrak.xml", "jobs/old.Sontrak.Sontrak.xml",
                 "jobs/old.MIRELDA.Sontrak.xml"]),
    case("batch -q --force into another folder", ["batch", "jobs", "-q", "--force", "-o", "out/new"],
         "[1/3] a.xml: 板件 3 块（选中 3 块，跳过 0 块）\n" + indented(INFO_FINDINGS) + "  " + INFO_SUMMARY +
         "[2/3] b.XML: 板件 3 块（选中 4 块，跳过 1 块），已按 --force 写入，其中有 3 项错误\n" +
         indented(JOB_FINDINGS) + "  " + JOB_SUMMARY +
         "[3/3] broken.xml: 失败: XML 解析失败: expected 'patch' tag, not 'patchs' at 2:16 (文件不完整或不是板件清单，请重新导出)\n"
         "合计: 3 个文件，成功 2 个，失败 1 个\n",
         rc=1, files={"out/new/a.Sontrak.xml": "any", "out/new/b.Sontrak.xml": "any"},
         absent=["jobs/a.Sontrak.xml"]),
    case("batch -q: a clean file gives no line", ["batch", "clean", "-q"],
         "合计: 1 个文件，成功 1 个，失败 0 个\n",
         setup={"clean/c.xml": "plates:B002"}, files={"clean/c.Sontrak.xml": "any"}),
    case("batch: every file converted", ["batch", "中文"],
         "[1/1] 任务.xml: 板件 3 块（选中 3 块，跳过 0 块）\n" + indented(INFO_FINDINGS) + "  " + INFO_SUMMARY +
         "合计: 1 个文件，成功 1 个，失败 0 个\n",
         files={"中文/任务.Sontrak.xml": "any"}),
    case("batch: two inputs with one output both fail, nothing written for them",
         ["batch", "jobs", "-q"],
         "[1/4] a.XML: 失败: 与 a.xml 的输出是同一个文件 jobs{sep}a.Sontrak.xml，两个都不转换\n"
         "[2/4] a.xml: 失败: 与 a.XML 的输出是同一个文件 jobs{sep}a.Sontrak.xml，两个都不转换\n"
         "[3/4] b.XML: 失败: 有 3 项错误，未写入 jobs{sep}b.Sontrak.xml\n" + indented(JOB_FINDINGS) +
         "[4/4] broken.xml: 失败: XML 解析失败: expected 'patch' tag, not 'patchs' at 2:16 "
         "(文件不完整或不是板件清单，请重新导出)\n"
         "合计: 4 个文件，成功 0 个，失败 4 个\n",
         rc=1, setup={"jobs/a.XML": "file:job.xml"}, absent=["jobs/a.Sontrak.xml", "jobs/b.Sontrak.xml"]),
    case("batch: a pipe and a link to a device are skipped unopened",
         ["batch", "jobs", "-q"],
         "跳过 device.xml: 不是普通文件\n跳过 pipe.xml: 不是普通文件\n"
         "[1/3] a.xml: 板件 3 块（选中 3 块，跳过 0 块）\n" + indented(INFO_FINDINGS) + "  " + INFO_SUMMARY +
         "[2/3] b.XML: 失败: 有 3 项错误，未写入 jobs{sep}b.Sontrak.xml\n" + indented(JOB_FINDINGS) +
         "[3/3] broken.xml: 失败: XML 解析失败: expected 'patch' tag, not 'patchs' at 2:16 "
         "(文件不完整或不是板件清单，请重新导出)\n"
         "合计: 3 个文件，成功 1 个，失败 2 个\n",
         rc=1, links={"jobs/pipe.xml": "fifo", "jobs/device.xml": "symlink:/dev/zero"},
         absent=["jobs/pipe.Sontrak.xml", "jobs/device.Sontrak.xml"], only="posix"),
    case("batch: nothing to convert", ["batch", "empty_folder"],
         "文件夹 empty_folder 中没有要转换的 .xml 文件\n", rc=1),
    case("batch: missing folder", ["batch", "nope"], "无法读取文件夹 nope: {missing_folder}\n", rc=1),

    # Files the operator got wrong are told apart, the system's text kept at
    # the end; dravel's own messages stay as they are (its tests pin them).
    case("a folder given as the input", ["convert", "订单 一"],
         explained("无法读取", "订单 一", IS_FOLDER, "read_folder"), rc=1),
    case("a folder given to check", ["check", "订单 一", SAMPLE],
         explained("无法读取", "订单 一", IS_FOLDER, "read_folder"),
         stdout="re:合计: 2 个文件，1 个需要检查，1 个无法检查\n$", rc=2),
    case("a folder given as the barcode file", ["convert", "job.xml", "--barcodes", "订单 一"],
         explained("无法读取条码文件", "订单 一", IS_FOLDER, "read_folder"), rc=1),
    case("a file given to batch as the folder", ["batch", SAMPLE],
         explained("无法读取文件夹", SAMPLE, IS_FILE, "list_file"), rc=1),
    case("a file given to batch as the output folder", ["batch", "中文", "-o", SAMPLE],
         "[1/1] 任务.xml: 失败: " + explained("无法创建目录", SAMPLE, IS_FILE, "folder_taken") +
         "合计: 1 个文件，成功 0 个，失败 1 个\n", rc=1, files={SAMPLE: "fixture:" + SAMPLE}),
    # Root may replace any file on POSIX, and only Windows lets a program
    # keep others from a file.
    case("a read-only output", ["convert", SAMPLE, "-q", "-o", READ_ONLY_OUTPUT],
         explained("无法写入", READ_ONLY_OUTPUT, READ_ONLY, "read_only_file"), rc=1,
         read_only=[READ_ONLY_OUTPUT], files={READ_ONLY_OUTPUT: OLD_OUTPUT}, only="windows"),
    case("an output that another program has open", ["convert", SAMPLE, "-q", "-o", HELD_OUTPUT],
         explained("无法写入", HELD_OUTPUT, IN_USE, "held_for_replacing"), rc=1,
         hold=("read", HELD_OUTPUT), files={HELD_OUTPUT: OLD_OUTPUT}, only="windows"),
    # --all: the output left by an earlier run is newer than the job.
    case("batch writing over an output that another program has open", ["batch", "中文", "-q", "--all"],
         "[1/1] 任务.xml: 失败: " + explained("无法写入", "中文\\任务.Sontrak.xml", IN_USE, "held_for_replacing") +
         "合计: 1 个文件，成功 0 个，失败 1 个\n", rc=1, setup={"中文/任务.Sontrak.xml": OLD_OUTPUT},
         hold=("read", "中文/任务.Sontrak.xml"), files={"中文/任务.Sontrak.xml": OLD_OUTPUT}, only="windows"),
    case("an input that another program keeps to itself", ["check", SAMPLE],
         explained("无法读取", SAMPLE, IN_USE, "held_for_reading"), rc=2,
         hold=("none", SAMPLE), only="windows"),
    # The exit-status tables, a case for each kind of error a program ends
    # on: dravel-tool's commands whose 1 is a failure, those whose 1 is an
    # answer (check, diff), and sontrak-view, whose usage errors are 2 too.
    case("status: convert, undecodable input", ["convert", "bad.xml", "-q"],
         "bad.xml: invalid utf-8 sequence of 1 bytes from index 0\n", rc=1,
         setup={"bad.xml": b"\xEF\xBB\xBF\xB0\xE5"}, absent=["bad.Sontrak.xml"]),
    case("status: convert, no panels", ["convert", "empty.xml", "-q"],
         "empty.xml: 未找到任何板件 (<plate>) 数据\n", rc=1, setup={"empty.xml": b"<patchs/>"},
         absent=["empty.Sontrak.xml"]),
    case("status: convert, nothing selected", ["convert", "job.xml", "-q", "-b", "NONE"],
         "job.xml: 指定的条码都没有对应的板件: NONE\n", rc=1,
         absent=["job.Sontrak.xml"]),
    case("status: back, a document of the other kind", ["back", "job.xml", "-q"],
         "job.xml: 这是 Mirelda 板件清单（含 plate 板件），不是 Sontrak 生产文件；"
         "转为 Sontrak 请用 dravel-tool convert\n", rc=1, absent=["job.Mirelda.xml"]),
    case("status: check, a broken document", ["check", "bad.xml"],
         "bad.xml: XML 解析失败: XML with DTD detected (文件不完整或不是板件清单，请重新导出)\n",
         rc=2, setup={"bad.xml": b'<?xml version="1.0"?>\n<!DOCTYPE patchs>\n<patchs/>'}),
    case("status: diff, a file without panels", ["diff", "job.xml", "empty.xml"],
         "empty.xml: 未找到任何板件 (<plate>) 数据\n", rc=2, setup={"empty.xml": b"<patchs/>"}),
    case("sontrak-view: no arguments is a usage error", [],
         "usage: sontrak-view <in.xml> [out.html]\n", rc=2, program="viewer"),
    case("sontrak-view: a page name that is no page is a usage error", ["job.xml", "job.txt"],
         "sontrak-view: 输出文件名须以 .html 或 .htm 结尾: job.txt（用法: sontrak-view <in.xml> [out.html]）\n",
         rc=2, program="viewer", absent=["job.txt", "job.html"]),
    case("sontrak-view: a broken document", ["bad.xml"],
         "XML 解析失败: XML with DTD detected\n", rc=1, program="viewer",
         setup={"bad.xml": b'<?xml version="1.0"?>\n<!DOCTYPE patchs>\n<patchs/>'}, absent=["bad.html"]),
    case("sontrak-view: a page that is the input", ["in.html", "in.html"],
         SAME_FILE.format("in.html", "in.html"),
         rc=1, program="viewer", setup={"in.html": b"<patchs/>"}),
    case("sontrak-view: a folder given as the input", ["订单 一"],
         explained("无法读取", "订单 一", IS_FOLDER, "read_folder"), rc=1, program="viewer"),
    case("sontrak-view: a read-only page", [SAMPLE, READ_ONLY_PAGE],
         explained("无法写入", READ_ONLY_PAGE, READ_ONLY, "read_only_file"), rc=1,
         read_only=[READ_ONLY_PAGE], files={READ_ONLY_PAGE: OLD_OUTPUT}, program="viewer",
         only="windows"),
    case("sontrak-view: a page that another program has open", [SAMPLE, HELD_PAGE],
         explained("无法写入", HELD_PAGE, IN_USE, "held_for_replacing"), rc=1,
         hold=("read", HELD_PAGE), files={HELD_PAGE: OLD_OUTPUT}, program="viewer", only="windows"),
]

# diff: pairs of versions of a job, made from the fixtures by small edits.
INFO_BYTES = read(os.path.join(HERE, "data", "for_information.xml"))
JOB_BYTES = read(os.path.join(HERE, "data", "needs_look.xml"))
B002_HOLE = b'<hole point="(50,30,0)" direction="1" diameter="5" depth="12"/>'
B003_HOLE = b'<hole point="(200,60,18)" direction="1" drilldirection="(0,0,-1)" diameter="5" depth="10" HardwareNum="5"/>'
EXTRA_PLATE = '      <plate platenickname="抽屉底板" width="400" depth="380" height="9" numbercode="B009"/>\n'.encode()


def edited(original, *replacements):
    """`original` with each (old, new) replaced once; the old text must be there."""
    for old, new in replacements:
        assert old in original, old
        original = original.replace(old, new, 1)
    return original


def without_plate(panel_list, key):
    return re.sub(rb'      <plate [^\n]*numbercode="' + key + rb'".*?</plate>\n', b"", panel_list, count=1, flags=re.S)


def totals(added, changed, removed, unchanged):
    return f"新增 {added} 块，修改 {changed} 块，删除 {removed} 块，未变 {unchanged} 块\n"


DEEPER = edited(INFO_BYTES, (b'width="800" depth="500"', b'width="800" depth="520"'))
DRILLED = edited(INFO_BYTES, (B003_HOLE, B003_HOLE + b"\n          " + B003_HOLE.replace(b"200,60", b"250,60")))
GROWN = edited(DEEPER, (b"    </plates>", EXTRA_PLATE + b"    </plates>"))
NO_CODE = edited(INFO_BYTES, (b'numbercode="B001"', b'numbercode=""'))
# needs_look.xml holds B003 twice: 活动层板, then 踢脚板 (width 0).
KICK_WIDER = edited(JOB_BYTES, ('platenickname="踢脚板" width="0"'.encode(), 'platenickname="踢脚板" width="90"'.encode()))
NO_NAN = edited(JOB_BYTES, (b'width="NaN"', b'width="600"'))
THREE = read(os.path.join(os.path.dirname(HERE), "..", "converter", "tests", "data", "reverse",
                          "three_panels.sontrak.xml"))
# A001 thicker; A002's attributes reordered and respaced, which the machine does not see.
THREE_THICKER = edited(THREE, (b'W="720" D="560" T="18"', b'W="720" D="560" T="25"'),
                       (b'<PanelProduc Barcode0="A002" W="0" D="400"', b'<PanelProduc  D="400"\n    Barcode0="A002"   W="0"'))
NO_NAN_RECUT = "\n".join(line.replace("#4", "#1") for line in JOB_ERRORS.splitlines()) + "\n"

DIFF_CASES = [
    *[case(f"diff: {how}", ["diff", old, new], stderr, rc=rc, stdout=stdout, setup=setup)
      for how, old, new, setup, rc, stdout, stderr in [
          ("identical jobs", "info.xml", "same.xml", {"same.xml": INFO_BYTES}, 0, totals(0, 0, 0, 3), ""),
          ("one size changed", "info.xml", "new.xml", {"new.xml": DEEPER}, 1,
           "修改 #2 [B002] 侧板A: depth 500 → 520\n" + totals(0, 1, 0, 2), ""),
          ("a hole added", "info.xml", "new.xml", {"new.xml": DRILLED}, 1,
           "修改 #3 [B003] 活动层板: holes: 新增 1 个\n" + totals(0, 1, 0, 2), ""),
          ("a panel removed", "info.xml", "new.xml", {"new.xml": without_plate(INFO_BYTES, b"B002")}, 1,
           "删除 #2 [B002] 侧板A\n" + totals(0, 0, 1, 2), ""),
          ("a panel added and one changed", "info.xml", "new.xml", {"new.xml": GROWN}, 1,
           "修改 #2 [B002] 侧板A: depth 500 → 520\n新增 #4 [B009] 抽屉底板\n" + totals(1, 1, 0, 2), ""),
          ("a barcode twice, its second panel changed", "job.xml", "new.xml", {"new.xml": KICK_WIDER}, 1,
           "修改 #3 [B003] 踢脚板: width 0 → 90\n" + totals(0, 1, 0, 3), ""),
          ("panels without barcode are mentioned, never matched", "old.xml", "new.xml",
           {"old.xml": NO_CODE, "new.xml": edited(NO_CODE, (b'width="600" depth="400"', b'width="650" depth="400"'))}, 0,
           "说明: 没有条码的板件无法对应，未作比较: 旧版 1 块（#1 顶板），新版 1 块（#1 顶板）\n" + totals(0, 0, 0, 2), ""),
          ("GBK against UTF-8 of the same job", "info.xml", "gbk.xml",
           {"gbk.xml": INFO_BYTES.decode().replace('encoding="utf-8"', 'encoding="GBK"').encode("gbk")}, 0,
           totals(0, 0, 0, 3), ""),
          ("two Sontrak documents, whitespace and attribute order left out", "three.Sontrak.xml", "new.Sontrak.xml",
           {"new.Sontrak.xml": THREE_THICKER}, 1,
           "修改 #1 [A001] 左侧板: T 18 → 25\n"
           "说明: 没有条码的板件无法对应，未作比较: 旧版 1 块（#3 背板），新版 1 块（#3 背板）\n" + totals(0, 1, 0, 1), ""),
          ("a panel list against a Sontrak document is refused", "info.xml", "three.Sontrak.xml", {}, 2, "",
           "无法比较: info.xml 是 Mirelda 板件清单，three.Sontrak.xml 是 Sontrak 生产文件；两个版本须是同一种文件\n"),
          ("an unreadable version", "info.xml", "nope.xml", {}, 2, "", "无法读取 nope.xml: {missing}\n"),
          ("a broken version", "jobs/broken.xml", "info.xml", {}, 2, "",
           "jobs/broken.xml: XML 解析失败: expected 'patch' tag, not 'patchs' at 2:16 (文件不完整或不是板件清单，请重新导出)\n"),
      ]],
    case("diff --json: the same facts as one object", ["diff", "--json", "info.xml", "new.xml"], rc=1,
         setup={"new.xml": GROWN},
         stdout="object:" + json.dumps({
             "old": "info.xml", "new": "new.xml", "kind": "panel_list",
             "changed": 1, "added": 1, "removed": 0, "unchanged": 2,
             "panels": [{"change": "changed", "panel": 2, "old_panel": 2, "barcode": "B002", "name": "侧板A",
                         "differences": [{"kind": "value", "what": "depth", "before": "500", "after": "520",
                                          "text": "depth 500 → 520"}]},
                        {"change": "added", "panel": 4, "old_panel": None, "barcode": "B009", "name": "抽屉底板",
                         "differences": []}],
             "without_barcode": {"old": [], "new": []}})),
    case("diff --recut: the same bytes as convert NEW -b with the added and changed barcodes",
         ["diff", "info.xml", "new.xml", "--recut", "重切/改动.xml"],
         "已写入 重切/改动.xml: 板件 2 块（选中 2 块，跳过 0 块）\n", rc=1, setup={"new.xml": GROWN},
         stdout="修改 #2 [B002] 侧板A: depth 500 → 520\n新增 #4 [B009] 抽屉底板\n" + totals(1, 1, 0, 2),
         files={"重切/改动.xml": "selected:new.xml:B002,B009"}),
    case("diff --recut: a barcode of two panels re-cuts both, as convert -b does",
         ["diff", "job.xml", "new.xml", "--recut", "r.xml", "--json"], rc=1, setup={"new.xml": KICK_WIDER},
         stderr="警告: #1 [B003] 活动层板: " + OUTSIDE + "\n"
         "警告: 条码 numbercode 'B003' 用于 2 块板件: #1 [B003] 活动层板、#2 [B003] 踢脚板" + FIX_SHARED + "\n"
         "需检查 3 项：加工超出轮廓 1 项、共用条码 2 项，可用 sontrak-view 查看\n"
         "已写入 r.xml: 板件 2 块（选中 2 块，跳过 0 块）\n",
         stdout="re:\"changed\": 1, \"added\": 0", files={"r.xml": "selected:new.xml:B003"}),
    case("diff --recut with an error finding writes nothing", ["diff", "old.xml", "job.xml", "--recut", "r.xml"],
         NO_NAN_RECUT + "未写入 r.xml: 有 3 项错误" + REFUSED + "\n", rc=2, setup={"old.xml": NO_NAN},
         stdout="修改 #4 [B004] 底板: width 600 → NaN\n" + totals(0, 1, 0, 3), absent=["r.xml"]),
    case("diff --recut --force writes it anyway", ["diff", "old.xml", "job.xml", "--recut", "r.xml", "--force"],
         NO_NAN_RECUT + "已按 --force 写入，其中有 3 项错误\n已写入 r.xml: 板件 1 块（选中 1 块，跳过 0 块）\n", rc=1,
         setup={"old.xml": NO_NAN}, stdout="修改 #4 [B004] 底板: width 600 → NaN\n" + totals(0, 1, 0, 3),
         files={"r.xml": "selected:job.xml:B004"}),
    case("diff --recut without changes writes nothing", ["diff", "info.xml", "same.xml", "--recut", "r.xml"],
         "没有新增或修改的板件，未写入 r.xml\n", setup={"same.xml": INFO_BYTES}, stdout=totals(0, 0, 0, 3),
         absent=["r.xml"]),
    case("diff --recut of two Sontrak documents is refused",
         ["diff", "three.Sontrak.xml", "new.Sontrak.xml", "--recut", "r.xml"],
         "未写入 r.xml: 重新切割的文件只能从 Mirelda 板件清单转换，两个版本是 Sontrak 生产文件\n", rc=2,
         setup={"new.Sontrak.xml": THREE_THICKER}, stdout="re:^修改 #1 \\[A001\\]", absent=["r.xml"]),
    case("diff --recut into a version is refused before anything is read",
         ["diff", "info.xml", "new.xml", "--recut", "./new.xml"], SAME_FILE.format("./new.xml", "new.xml"), rc=2,
         setup={"new.xml": GROWN, "kept.xml": GROWN}, same=(("new.xml", "kept.xml"),)),
    case("diff needs two versions", ["diff", "info.xml"],
         "dravel-tool: 缺少新版本的文件: diff 需要旧版本和新版本两个文件" + HINT + "\n", rc=2),
    case("diff --force without --recut", ["diff", "info.xml", "info.xml", "--force"],
         "dravel-tool: 选项 --force 只与 --recut 一起使用" + HINT + "\n", rc=2),
]


class Runner:
    def __init__(self, options):
        self.program = os.path.abspath(options.program)
        self.data = os.path.abspath(options.data)
        self.wine = options.wine
        self.launcher = options.launcher and os.path.abspath(options.launcher)
        self.holder = options.holder and os.path.abspath(options.holder)
        self.viewer = options.viewer and os.path.abspath(options.viewer)
        self.target = "windows" if options.wine else "posix"
        self.environment = dict(os.environ)
        if self.wine:
            # Wine turns Unix arguments and file names into UTF-16 through the locale.
            self.environment.update(LC_ALL="C.UTF-8", WINEDEBUG="-all")
        self.version = None

    def start_wine(self):
        """Starts the prefix's server with none of our pipes, so that no run
        waits for helpers that inherited its pipes."""
        quiet = dict(env=self.environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, timeout=120)
        server = os.path.join(os.path.dirname(self.wine), "wineserver")
        subprocess.run([server if os.path.exists(server) else "wineserver", "-p5"], **quiet)
        subprocess.run(self.command([b"--version"]), **quiet)

    def command(self, args, program=None):
        program = program or self.program
        if not self.wine:
            return [program] + args
        return ["timeout", "60", self.wine, program] + args

    def run(self, args, folder, program=None, hold=None):
        command = args if args and args[0] == "launcher" else self.command(args, program)
        if command and command[0] == "launcher":
            command = ["timeout", "60", self.wine, self.launcher, "Z:" + self.program.replace("/", "\\")]
        if hold:
            # The holder starts the program itself, by its Windows path.
            sharing, path = hold
            program = program or self.program
            command = ["timeout", "60", self.wine, self.holder, sharing, path.encode(),
                       "Z:" + program.replace("/", "\\")] + args
        # Standard input at its end: a program that waited for Enter ends
        # at once instead of stalling the run.
        return subprocess.run(command, cwd=folder, env=self.environment, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)


def encode(args):
    return [a if isinstance(a, bytes) else a.encode() for a in args]


def envelope_of(document, barcodes):
    """The forward document with only the panels of the given barcodes."""
    blocks = re.findall(rb"  <PanelProduc .*?\n  </PanelProduc>", document, re.S)
    kept = [b for b in blocks if re.search(rb'Barcode0="([^"]*)"', b).group(1).decode() in barcodes]
    head, tail = document.split(b"\n", 2)[:2], document.rsplit(b"\n", 1)[1]
    return b"\n".join(head + kept + [tail])


def plates_of(panel_list, keys):
    """The panel list with only the plates of the given numbercodes."""
    def keep(match):
        key = re.search(rb'numbercode="([^"]*)"', match.group(0)).group(1).decode()
        return match.group(0) if key in keys else b""
    return re.sub(rb"      <plate [^\n]*/>\n|      <plate .*?\n      </plate>\n", keep, panel_list, flags=re.S)


FINDING_FIELDS = {"severity", "rule", "panel", "barcode", "name", "text", "attribute", "value", "limit", "hint"}


def json_faults(output, expected):
    """`expected` is "FILE=panels,skipped,errors,warnings,notes;…" or "FILE=error:KIND", one line per file."""
    faults = []
    if b"idx-" in output:
        faults.append("a selection key shown as a barcode")
    lines = output.decode().splitlines()
    wanted = [item.split("=") for item in expected.split(";")]
    if len(lines) != len(wanted):
        return [f"{len(lines)} lines, expected {len(wanted)}: {output[:500]!r}"]
    for line, (name, counts) in zip(lines, wanted):
        try:
            report = json.loads(line)
        except ValueError as error:
            faults.append(f"not JSON ({error}): {line}")
            continue
        if counts.startswith("error:"):
            error = report.get("error") or {}
            if (report.get("file") != name or set(report) != {"file", "error"} or set(error) != {"kind", "text"}
                    or error["kind"] != counts[len("error:"):] or name not in error["text"]):
                faults.append(f"{line[:300]} is not the error line of {name} ({counts})")
            continue
        keys = ["panels", "skipped", "errors", "warnings", "notes"]
        actual = [report.get(key) for key in keys]
        if report.get("file") != name or actual != [int(n) for n in counts.split(",")]:
            faults.append(f"{line[:300]} does not hold {name} with {keys} = {counts}")
            continue
        by_severity = {"error": 0, "warning": 0, "note": 0}
        for found in report["findings"]:
            by_severity[found["severity"]] += 1
            if set(found) != FINDING_FIELDS:
                faults.append(f"finding with fields {sorted(found)}")
        if [by_severity[k] for k in ("error", "warning", "note")] != actual[2:]:
            faults.append(f"{name}: findings {by_severity} differ from the counts {actual[2:]}")
    return faults


class Context:
    def __init__(self, runner, folder):
        self.runner = runner
        self.folder = folder
        self.full = {}

    def full_conversion(self, name):
        """The document of a whole conversion, made by the program under test."""
        if name not in self.full:
            result = self.runner.run(encode(["convert", "--stdout", "-q", "--force", name]), self.folder)
            self.full[name] = result.stdout
        return self.full[name]

    def expected(self, spec):
        """Bytes for an expectation given as bytes, or written as text,
        "file:", "data:", "fixture:" or "panels:"."""
        if isinstance(spec, bytes):
            return spec
        if spec.startswith("fixture:"):
            return fixtures(self.runner.data)[spec[8:]]
        if spec.startswith("data:"):
            return read(os.path.join(self.runner.data, "reverse", spec[5:]))
        if spec.startswith("plates:"):
            return plates_of(read(os.path.join(self.folder, "job.xml")), spec[7:].split(","))
        if spec.startswith("panels:"):
            return envelope_of(self.full_conversion("job.xml"), spec[7:].split(","))
        if spec.startswith("convert:"):
            return self.full_conversion(spec[8:])
        if spec.startswith("selected:"):
            # What convert writes of the panels of these barcodes.
            name, barcodes = spec[9:].split(":")
            args = ["convert", "--stdout", "-q", "--force", name]
            for barcode in barcodes.split(","):
                args += ["-b", barcode]
            return self.runner.run(encode(args), self.folder).stdout
        if spec.startswith("file:"):
            return read(os.path.join(self.folder, spec[5:]))
        return spec.format(version=self.runner.version, **DESCRIPTIONS[self.runner.target]).encode()


def prepare_folder(runner, folder, setup, links={}, read_only=()):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in FOLDERS:
        os.makedirs(os.path.join(folder, name))
    for name, content in fixtures(runner.data).items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)
    context = Context(runner, folder)
    for name, source in setup.items():
        os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as file:
            file.write(context.expected(source))
    for name, kind in links.items():
        path = os.path.join(folder, name)
        if kind == "fifo":
            os.mkfifo(path)
        elif kind.startswith("hard:"):
            os.link(os.path.join(folder, kind[5:]), path)
        else:
            os.symlink(kind[8:], path)
    for name in read_only:
        os.chmod(os.path.join(folder, name), 0o444)
    return context


def run_case(runner, spec, folder):
    context = prepare_folder(runner, folder, spec["setup"], spec["links"], spec["read_only"])
    if spec["run"] == "launcher":
        result = runner.run(["launcher"], folder)
    else:
        program = runner.viewer if spec["program"] == "viewer" else None
        result = runner.run(encode(spec["args"]), folder, program, spec["hold"])

    faults = []
    expected_stderr = context.expected(spec["stderr"])
    if result.returncode != spec["rc"]:
        faults.append(f"exit status {result.returncode}, expected {spec['rc']}")
    if result.stderr != expected_stderr:
        faults.append("standard error:\n" + result.stderr.decode(errors="replace") +
                      "expected:\n" + expected_stderr.decode(errors="replace"))
    if spec["stdout"].startswith("json:"):
        faults += json_faults(result.stdout, spec["stdout"][5:])
    elif spec["stdout"].startswith("object:"):
        lines = result.stdout.decode(errors="replace").splitlines()
        if len(lines) != 1 or json.loads(lines[0]) != json.loads(spec["stdout"][7:]):
            faults.append(f"standard output {result.stdout[:2000]!r} is not the object {spec['stdout'][7:]}")
    elif spec["stdout"].startswith("re:"):
        if not re.search(spec["stdout"][3:], result.stdout.decode(errors="replace"), re.S):
            faults.append(f"standard output {result.stdout[:300]!r} does not match {spec['stdout'][3:]!r}")
    else:
        expected_stdout = context.expected(spec["stdout"])
        if result.stdout != expected_stdout:
            faults.append("standard output:\n" + result.stdout[:2000].decode(errors="replace") +
                          "\nexpected:\n" + expected_stdout[:2000].decode(errors="replace"))
    for name, content in spec["files"].items():
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            faults.append(f"{name} was not written")
        elif content != "any":
            actual = read(path)
            if actual != context.expected(content):
                faults.append(f"{name} holds {actual[:200]!r}, expected {context.expected(content)[:200]!r}")
    for name in spec["absent"]:
        if os.path.lexists(os.path.join(folder, name)):
            faults.append(f"{name} exists but must not")
    for first, second in spec["same"]:
        if read(os.path.join(folder, first)) != read(os.path.join(folder, second)):
            faults.append(f"{first} changed")
    return faults


def check_same_as_dravel(runner, folder, dravel):
    """convert writes exactly what dravel writes."""
    prepare_folder(runner, folder, {})
    tool = runner.run(encode(["convert", "job.xml", "-q", "--force", "-o", "tool.xml"]), folder)
    command = [dravel, "job.xml", "dravel.xml"]
    if runner.wine:
        command = ["timeout", "60", runner.wine] + command
    plain = subprocess.run(command, cwd=folder, env=runner.environment, capture_output=True, timeout=120)
    if tool.returncode != 0 or plain.returncode != 0:
        return [f"status {tool.returncode} (dravel-tool), {plain.returncode} (dravel)"]
    if read(os.path.join(folder, "tool.xml")) != read(os.path.join(folder, "dravel.xml")):
        return ["dravel-tool convert and dravel wrote different documents"]
    return []


def run_faults(label, result, status, lines):
    """A run's exit status and the lines its standard error must hold."""
    text = result.stderr.decode(errors="replace")
    faults = []
    if result.returncode != status:
        faults.append(f"{label}: status {result.returncode}, expected {status}: {text}")
    for line in lines:
        if line not in text:
            faults.append(f"{label}: standard error lacks {line!r}:\n{text}")
    return faults


def check_disk_trouble(runner, folder, dravel):
    """A full disk and a read-only one, on a small file system of the test's
    own: the operator's programs name the cause, before the system's text,
    instead of advising to close an open file; dravel keeps its own text.
    Left out where no file system can be mounted (not root, a container).
    Wine reports a read-only file system as access denied, so under Wine
    only the full disk is tried."""
    prepare_folder(runner, folder, {})
    disk = os.path.join(folder, "disk")
    os.makedirs(disk)
    if not shutil.which("mount") or subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk], capture_output=True).returncode != 0:
        print("       (no file system can be mounted here: left out)")
        return []
    try:
        os.makedirs(os.path.join(disk, "hot"))
        with open(os.path.join(disk, "hot", "job.xml"), "wb") as file:
            file.write(read(os.path.join(folder, "info.xml")))
        try:
            with open(os.path.join(disk, "filler"), "wb") as file:
                while True:
                    file.write(b"x" * 4096)
                    file.flush()
        except OSError as error:
            if error.errno != errno.ENOSPC:
                raise
        faults = []
        rounds = [("磁盘空间不足", "disk_full")] + ([] if runner.wine else [("磁盘只读", "read_only_disk")])
        for reason, description in rounds:
            if description == "read_only_disk":
                # The job back in the hot folder, from where the full disk's round put it.
                for parent, _, names in os.walk(os.path.join(disk, "hot")):
                    if "job.xml" in names and parent != os.path.join(disk, "hot"):
                        os.rename(os.path.join(parent, "job.xml"), os.path.join(disk, "hot", "job.xml"))
                subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
            system = DESCRIPTIONS[runner.target][description]
            runs = [
                ("convert", runner.command(encode(["convert", SAMPLE, "-q", "-o", "disk/out.xml"])),
                 [f"无法写入 disk/out.xml: {reason}: {system}"]),
                ("sontrak-view", runner.command(encode([SAMPLE, "disk/a.html"]), runner.viewer),
                 [f"无法写入 disk/a.html: {reason}: {system}"]),
                ("dravel", runner.command(encode([SAMPLE, "disk/out.xml"]), dravel),
                 [f"无法写入 disk/out.xml（请关闭已打开的同名文件后重试）: {system}"]),
                ("the hot folder", runner.command(encode(["watch", "disk/hot", "--once",
                                                          "--settle-ms", "0"])),
                 [f"{reason}: {system}"]),
            ]
            for label, command, lines in runs:
                result = subprocess.run(command, cwd=folder, env=runner.environment,
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
                faults += run_faults(f"{reason}, {label}", result, 1, lines)
                if "请关闭" in result.stderr.decode(errors="replace") and label != "dravel":
                    faults.append(f"{reason}, {label}: still advises to close an open file")
            # Nothing half written is left, and the job is kept.
            left = sorted(os.path.relpath(os.path.join(parent, name), disk)
                          for parent, _, names in os.walk(disk) for name in names)
            if len(left) != 2 or "filler" not in left or not left[1].endswith("job.xml"):
                faults.append(f"{reason}: the disk holds {left}")
        return faults
    finally:
        subprocess.run(["umount", "-l", disk], capture_output=True)


def write_big_job(runner, folder):
    """30,000 plates: long enough to watch the progress while it converts."""
    prepare_folder(runner, folder, {})
    panel_list = read(os.path.join(folder, "info.xml"))
    plates = re.findall(rb"      <plate .*?\n      </plate>\n", panel_list, re.S)
    head = panel_list[:panel_list.index(plates[0])]
    tail = panel_list[panel_list.rindex(plates[-1]) + len(plates[-1]):]
    with open(os.path.join(folder, "big.xml"), "wb") as file:
        file.write(head + b"".join(plates) * 10000 + tail)


def check_logged_progress(runner, folder):
    """Into a pipe or a file, a large job logs a line at every tenth of it,
    each as it is reached, not all at the end."""
    write_big_job(runner, folder)
    child = subprocess.Popen(runner.command(["convert", "big.xml", "-o", "big.out.xml"]), cwd=folder,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = child.stderr.readline()
    running = child.poll() is None
    rest = child.stderr.read()
    faults = []
    if child.wait(timeout=120) != 0:
        faults.append(f"status {child.returncode}")
    progress = [line for line in (first + rest).split(b"\n") if line.startswith(b"[")]
    expected = [f"[{tenth * 3000}/30000] ".encode() for tenth in range(1, 11)]
    if [line[:len(start)] for line, start in zip(progress, expected)] != expected or len(progress) != 10:
        faults.append(f"progress lines {progress!r}")
    elif not first.startswith(b"[3000/30000] "):
        faults.append(f"the first line is {first!r}")
    elif not running:
        faults.append("the first progress line came only after the conversion ended")
    return faults


def check_live_progress(runner, folder):
    """On an interactive console the progress line arrives while the job is
    still converting, not when it ends."""
    import pty
    write_big_job(runner, folder)
    controller, console = pty.openpty()
    child = subprocess.Popen(runner.command(["convert", "big.xml", "-o", "big.out.xml"]), cwd=folder,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=console)
    os.close(console)
    seen = b""
    while b"\r[" not in seen:
        try:
            chunk = os.read(controller, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    running = child.poll() is None
    while True:
        try:
            if not os.read(controller, 4096):
                break
        except OSError:
            break
    os.close(controller)
    faults = []
    if child.wait(timeout=120) != 0:
        faults.append(f"status {child.returncode}")
    if b"\r[1/30000] " not in seen:
        faults.append(f"no progress line: {seen[:200]!r}")
    elif not running:
        faults.append("the first progress line came only after the conversion ended")
    return faults


def check_console(runner, folder):
    """Behind a terminal Wine gives the program a console whose code page is
    437; the Chinese text arrives whole only through the Unicode interface."""
    prepare_folder(runner, folder, {})
    command = " ".join(f"'{part}'" for part in runner.command(["nope"]))
    result = subprocess.run(["script", "-qec", command, "/dev/null"], cwd=folder, env=runner.environment,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    if result.returncode != 2 or "没有子命令 nope".encode() not in result.stdout:
        return [f"status {result.returncode}, terminal showed {result.stdout!r}"]
    return []

ORDER = "订单 一"


def check_drop(runner, folder):
    """Files given with no subcommand, as Explorer passes a drop: each to its
    own default output in the direction its content says, inputs untouched,
    an output that is one of the dropped files refused."""
    context = prepare_folder(runner, folder, {})
    inputs = {f"{ORDER}/A 任务.xml": "file:info.xml", f"{ORDER}/B 任务.xml": "plates:B002,B003",
              # A Sontrak document with a plain name: back to Mirelda.
              f"{ORDER}/C 重切.xml": "convert:info.xml",
              # A panel list under a Sontrak name, dropped with the file
              # whose default output it is.
              f"{ORDER}/D.xml": "file:info.xml", f"{ORDER}/D.Sontrak.xml": "file:info.xml",
              # Fifty panels with a negative thickness: fifty findings.
              f"{ORDER}/E.xml": ("<patchs><patch><plates>" + "".join(
                  f'<plate platenickname="P{n}" numbercode="B{n}" width="600" depth="400" height="-{n}"/>'
                  for n in range(1, 51)) + "</plates></patch></patchs>").encode()}
    for name, source in inputs.items():
        with open(os.path.join(folder, name), "wb") as file:
            file.write(context.expected(source))
    before = {name: read(os.path.join(folder, name)) for name in inputs}
    sep = DESCRIPTIONS[runner.target]["sep"]
    cases = [
        # (dropped files, status, expected outputs, lines standard error must hold)
        (["A 任务.xml", "B 任务.xml", "C 重切.xml"], 0,
         ["A 任务.Sontrak.xml", "B 任务.Sontrak.xml", "C 重切.Mirelda.xml"],
         [f"已写入 {ORDER}{sep}A 任务.Sontrak.xml: 板件 3 块", f"已写入 {ORDER}{sep}C 重切.Mirelda.xml: 板件 3 块",
          # Written with warnings is a success, marked; the page beside it says what to look at.
          "需检查 1 项：加工超出轮廓 1 项，见 A 任务.html\n",
          "合计: 3 个文件，成功 3 个（需检查 3 个），失败 0 个\n"]),
        (["D.xml", "D.Sontrak.xml"], 1, ["D.Sontrak.Sontrak.xml"],
         [f"拒绝写入 {ORDER}{sep}D.Sontrak.xml: 它与输入文件 {ORDER}{sep}D.Sontrak.xml 是同一个文件",
          "合计: 2 个文件，成功 1 个（需检查 1 个），失败 1 个: D.xml\n"]),
        (["E.xml", "D.Sontrak.xml", "A 任务.xml"], 1, ["E.html"],
         ["…还有 41 项，见 E.html\n未写入 " + f"{ORDER}{sep}E.Sontrak.xml: 有 50 项错误（请在设计软件中改正后重新导出）\n",
          "合计: 3 个文件，成功 2 个（需检查 2 个），失败 1 个: E.xml\n"]),
    ]
    faults = []
    for dropped, status, outputs, lines in cases:
        # Explorer passes the paths as the folder's, with the native separator.
        args = [ORDER + sep + name for name in dropped]
        result = runner.run(encode(args), folder)
        faults += run_faults(dropped, result, status, lines)
        # A window a person reads: a screenful of findings a file, no option to type.
        told = result.stderr.decode(errors="replace")
        if "--force" in told:
            faults.append(f"{dropped}: advice to use --force")
        if "E.xml" in dropped and told.count("错误: ") > 10:
            faults.append(f"{dropped}: {told.count('错误: ')} finding lines for E.xml")
        for name in outputs:
            if not os.path.isfile(os.path.join(folder, ORDER, name)):
                faults.append(f"{dropped}: {name} was not written")
    for name, content in before.items():
        if read(os.path.join(folder, name)) != content:
            faults.append(f"the dropped file {name} changed")
    if read(os.path.join(folder, ORDER, "C 重切.Mirelda.xml")) == before[f"{ORDER}/C 重切.xml"]:
        faults.append("C 重切.xml was not converted back")
    return faults


def check_closed_input(runner, folder):
    """With standard input closed (and whatever console Wine gives), a drop
    and a run with no arguments end instead of waiting for an Enter that
    cannot come."""
    prepare_folder(runner, folder, {})
    faults = []
    for args, status in (([], 2), ([SAMPLE], 0)):
        try:
            result = subprocess.run(runner.command(encode(args)), cwd=folder, env=runner.environment,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    timeout=120, preexec_fn=lambda: os.close(0))
        except subprocess.TimeoutExpired:
            faults.append(f"{args}: still waiting after 120 s")
            continue
        # The no-argument run explains the drop and ends well when the
        # console is its own; from a script it is the usage error.
        if result.returncode not in (status, 0):
            faults.append(f"{args}: status {result.returncode}: {result.stderr.decode(errors='replace')}")
        if runner.wine is None and result.returncode != status:
            faults.append(f"{args}: status {result.returncode}, expected {status}")
    return faults


def set_times(path, seconds_ago):
    moment = __import__("time").time() - seconds_ago
    os.utime(path, (moment, moment))


def check_batch_twice(runner, folder):
    """batch converts only what changed since its last run, and takes a
    Sontrak document with a plain name for what it is."""
    context = prepare_folder(runner, folder, {})
    jobs = os.path.join(folder, "批量 任务")
    os.makedirs(jobs)
    for name, source in (("a.xml", "file:info.xml"), ("b.xml", "plates:B002"), ("重切.xml", "convert:info.xml")):
        with open(os.path.join(jobs, name), "wb") as file:
            file.write(context.expected(source))
    skipped = "[3/3] 跳过 重切.xml: 是 Sontrak 生产文件"

    def inputs_at(seconds_ago):
        for name in ("a.xml", "b.xml", "重切.xml"):
            set_times(os.path.join(jobs, name), seconds_ago)

    def touch_a():
        inputs_at(100)
        set_times(os.path.join(jobs, "a.xml"), 50)

    def cut_a():
        # Newer than its job, but a run or a copy cut short left only its start.
        inputs_at(100)
        with open(os.path.join(jobs, "a.Sontrak.xml"), "r+b") as file:
            file.truncate(100)
        set_times(os.path.join(jobs, "a.Sontrak.xml"), 75)

    def ahead_b():
        # A job edited now beside an output dated two hours ahead by a wrong clock.
        inputs_at(100)
        set_times(os.path.join(jobs, "b.xml"), 0)
        set_times(os.path.join(jobs, "b.Sontrak.xml"), -7200)

    def padded_a():
        # White space after the closing tag (an editor's line end) leaves a document whole.
        inputs_at(100)
        with open(os.path.join(jobs, "a.Sontrak.xml"), "ab") as file:
            file.write(b"\r\n \t\n")
        set_times(os.path.join(jobs, "a.Sontrak.xml"), 75)

    a_only = "合计: 3 个文件，成功 1 个，失败 0 个，已是最新 1 个，跳过 Sontrak 生产文件 1 个"
    steps = [
        # (what happens first, arguments, lines standard error must hold, outputs that must change)
        (None, ["batch", "批量 任务"], ["[1/3] a.xml: 板件 3 块", "[2/3] b.xml: 板件 1 块", skipped,
                                       "合计: 3 个文件，成功 2 个，失败 0 个，跳过 Sontrak 生产文件 1 个"],
         ["a.Sontrak.xml", "b.Sontrak.xml"]),
        (None, ["batch", "批量 任务"], ["[1/3] a.xml: 已是最新，跳过", "[2/3] b.xml: 已是最新，跳过", skipped,
                                       "合计: 3 个文件，成功 0 个，失败 0 个，已是最新 2 个，跳过 Sontrak 生产文件 1 个"], []),
        (touch_a, ["batch", "批量 任务", "-q"], [skipped, a_only], ["a.Sontrak.xml"]),
        (cut_a, ["batch", "批量 任务"], ["[1/3] a.xml: 板件 3 块", "[2/3] b.xml: 已是最新，跳过", a_only],
         ["a.Sontrak.xml"]),
        (ahead_b, ["batch", "批量 任务"], ["[1/3] a.xml: 已是最新，跳过", "[2/3] b.xml: 板件 1 块", a_only],
         ["b.Sontrak.xml"]),
        (padded_a, ["batch", "批量 任务"], ["[1/3] a.xml: 已是最新，跳过", "[2/3] b.xml: 已是最新，跳过",
                                           "合计: 3 个文件，成功 0 个，失败 0 个，已是最新 2 个，跳过 Sontrak 生产文件 1 个"],
         []),
        (None, ["batch", "批量 任务", "--all", "-q"],
         [skipped, "合计: 3 个文件，成功 2 个，失败 0 个，跳过 Sontrak 生产文件 1 个"],
         ["a.Sontrak.xml", "b.Sontrak.xml"]),
    ]
    faults = []
    outputs = ["a.Sontrak.xml", "b.Sontrak.xml"]
    for number, (first, args, lines, changed) in enumerate(steps, 1):
        # Moved back so that a rewrite shows even within the clock's resolution.
        for name in outputs:
            if os.path.exists(os.path.join(jobs, name)):
                set_times(os.path.join(jobs, name), 75 if first else 0)
        if first:
            first()
        before = {name: os.stat(os.path.join(jobs, name)).st_mtime_ns
                  for name in outputs if os.path.exists(os.path.join(jobs, name))}
        result = runner.run(encode(args), folder)
        faults += run_faults(f"run {number}", result, 0, lines)
        for name in outputs:
            path = os.path.join(jobs, name)
            now = os.stat(path).st_mtime_ns if os.path.exists(path) else None
            if (now != before.get(name)) != (name in changed):
                faults.append(f"run {number}: {name} {'was' if name not in changed else 'was not'} written")
            if now is not None and not read(path).rstrip().endswith(b"</ProducData_ExpXML>"):
                faults.append(f"run {number}: {name} is not a whole document")
        if os.path.exists(os.path.join(jobs, "重切.Sontrak.xml")):
            faults.append(f"run {number}: the Sontrak document was converted")
    return faults


DONE = "已转换"
ORIGINALS = "已转换/原文件"
PROBLEMS = "有问题"


def check_hot_folder(runner, folder):
    """watch as a table of steps in one folder: what is put in, how watch
    runs, and where everything must be afterwards."""
    import signal
    import time
    context = prepare_folder(runner, folder, {})
    hot = os.path.join(folder, "热 文件夹")
    os.makedirs(hot)
    broken = b'<?xml version="1.0"?>\n<patchs><patch></patchs>'
    good_v2 = context.expected("plates:B002")
    slow = context.expected("file:info.xml")

    def put(name, content):
        with open(os.path.join(hot, name), "wb") as file:
            file.write(content)

    def put_slowly():
        """A copy in pieces, the pauses longer than watch's polling but well
        within the time a job must stay unchanged: a watcher that takes a
        file unchanged between two looks finds broken XML."""
        with open(os.path.join(hot, "慢 复制.xml"), "wb") as file:
            for start in range(0, len(slow), len(slow) // 3 + 1):
                file.write(slow[start:start + len(slow) // 3 + 1])
                file.flush()
                time.sleep(0.7)

    def at(path):
        return os.path.join(hot, path)

    once = ["watch", "热 文件夹", "--once", "--settle-ms", "200"]
    steps = [
        # (name, what is put in first, arguments, status, files that must exist, files that must not,
        #  lines standard error must hold)
        ("a good job, a broken one and one with an error finding",
         lambda: (put("好.xml", context.expected("file:info.xml")), put("坏.xml", broken),
                  put("NaN.xml", context.expected("file:job.xml"))),
         once, 1,
         [f"{DONE}/好.Sontrak.xml", f"{DONE}/好.html", f"{DONE}/好.log.txt", f"{ORIGINALS}/好.xml",
          f"{PROBLEMS}/坏.xml", f"{PROBLEMS}/坏.txt", f"{PROBLEMS}/NaN.xml", f"{PROBLEMS}/NaN.txt"],
         ["好.xml", "坏.xml", "NaN.xml", f"{DONE}/NaN.Sontrak.xml", f"{DONE}/坏.Sontrak.xml"],
         ["好.xml: 已写入 好.Sontrak.xml: 板件 3 块", "坏.xml: 有问题，已移到 有问题: 坏.xml: XML 解析失败",
          "NaN.xml: 有问题，已移到 有问题: 有 3 项错误，未转换", "完成: 转换 1 个，有问题 2 个"]),
        ("a restart redoes nothing", None, once, 0, [], [], ["完成: 转换 0 个，有问题 0 个"]),
        ("a newer version of a finished job is converted again", lambda: put("好.xml", good_v2), once, 0,
         [f"{ORIGINALS}/好.xml"], ["好.xml"], ["好.xml: 已写入 好.Sontrak.xml: 板件 1 块", "完成: 转换 1 个，有问题 0 个"]),
        ("a job copied in slowly is converted once complete", "slow", None, 0,
         [f"{DONE}/慢 复制.Sontrak.xml", f"{ORIGINALS}/慢 复制.xml"], ["慢 复制.xml", f"{PROBLEMS}/慢 复制.xml"],
         ["慢 复制.xml: 已写入 慢 复制.Sontrak.xml: 板件 3 块"]),
    ]
    faults = []
    for name, first, args, status, present, absent, lines in steps:
        snapshot = read(at(f"{DONE}/好.Sontrak.xml")) if os.path.exists(at(f"{DONE}/好.Sontrak.xml")) else None
        if first == "slow":
            # Natively a watcher left running and stopped by Ctrl+C; under
            # Wine, where no signal reaches the program, --once.
            with open(os.path.join(hot, "慢 复制.xml"), "wb") as file:
                file.write(slow[:10])
            command = ["watch", "热 文件夹", "--settle-ms", "3000"] + (["--once"] if runner.wine else [])
            watcher = subprocess.Popen(runner.command(encode(command)), cwd=folder, env=runner.environment,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            put_slowly()
            if not runner.wine:
                deadline = time.monotonic() + 120
                while not os.path.exists(at(f"{ORIGINALS}/慢 复制.xml")) and time.monotonic() < deadline:
                    time.sleep(0.1)
                watcher.send_signal(signal.SIGINT)
                lines = lines + ["已停止监视: 转换 1 个，有问题 0 个"]
            try:
                _, error = watcher.communicate(timeout=120)
            except subprocess.TimeoutExpired:
                watcher.kill()
                _, error = watcher.communicate()
                faults.append(f"{name}: watch did not end")
            result = subprocess.CompletedProcess(command, watcher.returncode, b"", error)
            if runner.wine and "仍在写入，跳过: 慢 复制.xml".encode() in error:
                # --once leaves a file still changing when it starts for the
                # next run, as a scheduled script would start it again.
                result = runner.run(encode(command), folder)
        else:
            if first:
                first()
            result = runner.run(encode(args), folder)
        faults += run_faults(name, result, status, lines)
        for path in present:
            if not os.path.isfile(at(path)):
                faults.append(f"{name}: {path} is missing")
        for path in absent:
            if os.path.exists(at(path)):
                faults.append(f"{name}: {path} exists but must not")
        if name == "a restart redoes nothing" and read(at(f"{DONE}/好.Sontrak.xml")) != snapshot:
            faults.append(f"{name}: 好.Sontrak.xml was written again")
        if name.startswith("a newer version") and read(at(f"{ORIGINALS}/好.xml")) != good_v2:
            faults.append(f"{name}: the newer job did not replace the older one in {ORIGINALS}")
    reason = read(at(f"{PROBLEMS}/NaN.txt")).decode(errors="replace")
    if "有 3 项错误" not in reason or "NaN" not in reason:
        faults.append(f"NaN.txt does not give the reason: {reason}")
    if "XML 解析失败" not in read(at(f"{PROBLEMS}/坏.txt")).decode(errors="replace"):
        faults.append("坏.txt does not give the reason")
    if "板件 3 块" not in read(at(f"{DONE}/慢 复制.log.txt")).decode(errors="replace") if os.path.exists(
            at(f"{DONE}/慢 复制.log.txt")) else True:
        faults.append("慢 复制.log.txt does not hold the whole job's summary")
    if b"<html" not in read(at(f"{DONE}/好.html")).lower():
        faults.append("好.html is not a page")
    return faults



def check_hot_folder_versions(runner, folder):
    """A job, then versions of it: each version's log, console line, page of
    the day and re-cut beside its document name exactly the panels that
    changed since the version before."""
    import time
    context = prepare_folder(runner, folder, {})
    hot = os.path.join(folder, "版本 文件夹")
    os.makedirs(hot)
    done = os.path.join(hot, DONE)
    recut = os.path.join(done, "柜.改动.Sontrak.xml")
    once = ["watch", "版本 文件夹", "--once", "--settle-ms", "200"]

    def put(content, seconds_ago):
        path = os.path.join(hot, "柜.xml")
        with open(path, "wb") as file:
            file.write(content)
        moment = time.time() - seconds_ago
        os.utime(path, (moment, moment))

    def log_text():
        with open(os.path.join(done, "柜.log.txt"), "rb") as file:
            return file.read().decode("utf-8-sig").replace("\r\n", "\n")

    changed = "与上一版本相比: 修改 1 块（B002），新增 1 块（B009）"
    steps = [
        # (the version put in, lines the console and the log must hold, the log's change lines,
        #  the barcodes of the re-cut, or None when there must be none)
        (INFO_BYTES, [], [], None),
        (GROWN, [changed], ["修改 #2 [B002] 侧板A: depth 500 → 520", "新增 #4 [B009] 抽屉底板"], ["B002", "B009"]),
        (GROWN, ["与上一版本相比: 没有改动"], [], None),
        (without_plate(GROWN, b"B001"), ["与上一版本相比: 删除 1 块（B001）"], ["删除 #1 [B001] 顶板"], None),
    ]
    faults = []
    for number, (content, lines, changes, barcodes) in enumerate(steps, 1):
        put(content, 40 - 10 * number)
        result = runner.run(encode(once), folder)
        faults += run_faults(f"version {number}", result, 0, lines)
        log = log_text() if os.path.exists(os.path.join(done, "柜.log.txt")) else ""
        for line in lines:
            if line not in log:
                faults.append(f"version {number}: the log lacks {line!r}:\n{log}")
        listed = [line for line in log.splitlines() if line.startswith(("修改 #", "新增 #", "删除 #"))]
        if listed != changes:
            faults.append(f"version {number}: the log names {listed}, expected {changes}")
        if number == 1 and "与上一版本相比" in log + result.stderr.decode(errors="replace"):
            faults.append("a first version is compared with something")
        if barcodes is None:
            if os.path.exists(recut):
                faults.append(f"version {number}: a re-cut is left beside the document")
            continue
        with open(os.path.join(folder, "new.xml"), "wb") as file:
            file.write(content)
        expected = context.expected("selected:new.xml:" + ",".join(barcodes))
        if not os.path.exists(recut) or read(recut) != expected:
            faults.append(f"version {number}: the re-cut is not what convert -b {barcodes} writes")
        day_page = os.path.join(done, "index.html")
        if not os.path.exists(day_page) or changed.encode() not in read(day_page):
            faults.append(f"version {number}: the page of the day does not say {changed!r}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--data", required=True, help="converter/tests/data")
    parser.add_argument("--work", required=True)
    parser.add_argument("--dravel", help="dravel of the same build, to compare convert with")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--wine")
    parser.add_argument("--launcher")
    parser.add_argument("--holder", help="hold_open_launcher.exe, for the cases of files held open")
    parser.add_argument("--viewer", help="sontrak-view of the same build, for the cases of its messages")
    options = parser.parse_args()
    runner = Runner(options)
    if runner.wine:
        runner.start_wine()
    runner.version = options.version

    checks = [(spec["name"], lambda folder, spec=spec: run_case(runner, spec, folder))
              for spec in CASES + DIFF_CASES if spec["only"] in (None, runner.target)
              and (spec["program"] != "viewer" or runner.viewer)
              and (not spec["hold"] or runner.holder)]
    if options.dravel:
        checks.append(("convert writes what dravel writes",
                       lambda folder: check_same_as_dravel(runner, folder, os.path.abspath(options.dravel))))
    if options.dravel and runner.viewer:
        checks.append(("a full disk and a read-only disk",
                       lambda folder: check_disk_trouble(runner, folder, os.path.abspath(options.dravel))))
    checks.append(("files given without a subcommand, as a drop", lambda folder: check_drop(runner, folder)))
    checks.append(("standard input closed: nothing waits", lambda folder: check_closed_input(runner, folder)))
    checks.append(("batch twice, a job touched, a Sontrak document skipped",
                   lambda folder: check_batch_twice(runner, folder)))
    checks.append(("the hot folder", lambda folder: check_hot_folder(runner, folder)))
    checks.append(("the hot folder: versions of a job and what changed",
                   lambda folder: check_hot_folder_versions(runner, folder)))
    if not runner.wine:
        checks.append(("live progress on a console", lambda folder: check_live_progress(runner, folder)))
        checks.append(("progress logged into a pipe", lambda folder: check_logged_progress(runner, folder)))
    if runner.wine and shutil.which("script"):
        checks.append(("interactive console", lambda folder: check_console(runner, folder)))

    failures = 0
    for number, (name, check) in enumerate(checks, 1):
        folder = os.path.join(os.path.abspath(options.work), f"case{number:02}")
        faults = check(folder)
        print(f"{'ok  ' if not faults else 'FAIL'} {name}")
        for fault in faults:
            print("       " + fault.replace("\n", "\n       "))
        failures += bool(faults)
    print(f"{len(checks) - failures} of {len(checks)} cases passed ({runner.target})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
