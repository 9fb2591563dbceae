<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ManagerWidget</name>
    <message>
        <source>个</source>
        <translation>pc</translation>
    </message>
    <message>
        <source>盒</source>
        <translation>box</translation>
    </message>
    <message>
        <source>件</source>
        <translation>piece</translation>
    </message>
    <message>
        <source>袋</source>
        <translation>bag</translation>
    </message>
    <message>
        <source>份</source>
        <translation>portion</translation>
    </message>
    <message>
        <source>包</source>
        <translation>pack</translation>
    </message>
    <message>
        <source>瓶</source>
        <translation>bottle</translation>
    </message>
    <message>
        <source>条</source>
        <translation>strip</translation>
    </message>
    <message>
        <source>箱</source>
        <translation>case</translation>
    </message>
    <message>
        <source>千克</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>克</source>
        <translation>g</translation>
    </message>
    <message>
        <source>kg</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>公斤</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>斤</source>
        <translation>jin</translation>
    </message>
    <message>
        <source>两</source>
        <translation>liang</translation>
    </message>
    <message>
        <source>磅</source>
        <translation>lb</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>显示主界面</source>
        <translation>Show main window</translation>
    </message>
    <message>
        <source>定位</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>本地时间</source>
        <translation>Local time</translation>
    </message>
    <message>
        <source>秤号：</source>
        <translation>Scale No.:</translation>
    </message>
    <message>
        <source>传秤时间：</source>
        <translation>Scale transfer:</translation>
    </message>
    <message>
        <source>设置向导</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>基本设置</source>
        <translation>System</translation>
    </message>
    <message>
        <source>称重设置</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>商品管理</source>
        <translation>Goods</translation>
    </message>
    <message>
        <source>取数设置</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>标签条码</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>AI设置</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>门店信息</source>
        <translation>Store information</translation>
    </message>
    <message>
        <source>门店名称：</source>
        <translation>Store name:</translation>
    </message>
    <message>
        <source>联系人：</source>
        <translation>Contact:</translation>
    </message>
    <message>
        <source>联系电话：</source>
        <translation>Phone:</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
    </message>
    <message>
        <source>条码生成设置</source>
        <translation>Barcode generation</translation>
    </message>
    <message>
        <source>常用条码样式：</source>
        <translation>Common barcode patterns:</translation>
    </message>
    <message>
        <source>选择更多条码样式：</source>
        <translation>More barcode patterns:</translation>
    </message>
    <message>
        <source>自定义条码样式：</source>
        <translation>Custom barcode pattern:</translation>
    </message>
    <message>
        <source>模式设置</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>收银输入</source>
        <translation>POS input</translation>
    </message>
    <message>
        <source>标签打印模式</source>
        <translation>Label printing</translation>
    </message>
    <message>
        <source>双打印模式</source>
        <translation>Double printing</translation>
    </message>
    <message>
        <source>弹窗触发模式</source>
        <translation>Pop-up trigger</translation>
    </message>
    <message>
        <source>触发模式：</source>
        <translation>Trigger mode:</translation>
    </message>
    <message>
        <source>称重触发</source>
        <translation>Weighing</translation>
    </message>
    <message>
        <source>TCP通信触发</source>
        <translation>TCP trigger</translation>
    </message>
    <message>
        <source>UDP通信触发</source>
        <translation>UDP trigger</translation>
    </message>
    <message>
        <source>标签条码输出</source>
        <translation>Barcode output</translation>
    </message>
    <message>
        <source>条码后缀：</source>
        <translation>Barcode suffix:</translation>
    </message>
    <message>
        <source>类型：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>条码输出延时(ms)：</source>
        <translation>Output delay (ms):</translation>
    </message>
    <message>
        <source>字符串输出</source>
        <translation>String output</translation>
    </message>
    <message>
        <source>键盘输出</source>
        <translation>Keyboard output</translation>
    </message>
    <message>
        <source>TCP通信输出</source>
        <translation>TCP output</translation>
    </message>
    <message>
        <source>UDP通信输出</source>
        <translation>UDP output</translation>
    </message>
    <message>
        <source>回车</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>换行</source>
        <translation>Line feed</translation>
    </message>
    <message>
        <source>回车+换行</source>
        <translation>Enter + line feed</translation>
    </message>
    <message>
        <source>无回车</source>
        <translation>No suffix</translation>
    </message>
    <message>
        <source>窗口设置</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>显示浮窗：</source>
        <translation>Floating button:</translation>
    </message>
    <message>
        <source>开启窗口移动：</source>
        <translation>Movable window:</translation>
    </message>
    <message>
        <source>设置界面全屏：</source>
        <translation>Full-screen settings:</translation>
    </message>
    <message>
        <source>首页展示总价：</source>
        <translation>Show total price:</translation>
    </message>
    <message>
        <source>隐藏任务栏：</source>
        <translation>Hide task bar:</translation>
    </message>
    <message>
        <source>设备系统信息</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>IP地址：</source>
        <translation>IP address:</translation>
    </message>
    <message>
        <source>语言设置</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>焦点设置</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>焦点定位：</source>
        <translation>Focus point:</translation>
    </message>
    <message>
        <source>定位焦点</source>
        <translation>Locate focus</translation>
    </message>
    <message>
        <source>备份</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>备份文件：</source>
        <translation>Backup file:</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>密码设置</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>密码设置：</source>
        <translation>Settings password:</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>版本更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>查看日志</source>
        <translation>View log</translation>
    </message>
    <message>
        <source>用户体验计划</source>
        <translation>User experience program</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Customise</translation>
    </message>
    <message>
        <source>条码输出固定为kg：</source>
        <translation>Barcode weight always in kg:</translation>
    </message>
    <message>
        <source>确定要退出吗？是否继续？</source>
        <translation>Exit the program?</translation>
    </message>
    <message>
        <source>语言切换中</source>
        <translation>Switching language</translation>
    </message>
    <message>
        <source>是否切换为弹窗模式？</source>
        <translation>Switch to pop-up mode?</translation>
    </message>
    <message>
        <source>是否切换为标签打印模式（条码秤模式）？</source>
        <translation>Switch to label printing mode (barcode scale)?</translation>
    </message>
    <message>
        <source>是否切换为双打印模式？</source>
        <translation>Switch to double printing mode?</translation>
    </message>
    <message>
        <source>请手动连接秤，是否跳转至秤连接设置。</source>
        <translation>Please connect the scale. Go to the scale connection settings?</translation>
    </message>
</context>
<context>
    <name>LabelTemplete</name>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>已应用</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>选择模板</source>
        <translation>Choose template</translation>
    </message>
    <message>
        <source>新增标签</source>
        <translation>New label</translation>
    </message>
</context>
<context>
    <name>LabelSelection</name>
    <message>
        <source>线上共享标签模板</source>
        <translation>Shared templates</translation>
    </message>
    <message>
        <source>我的标签模板</source>
        <translation>My templates</translation>
    </message>
    <message>
        <source>尺寸：</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>SettingWidget</name>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>设置失败</source>
        <translation>Setting failed</translation>
    </message>
    <message>
        <source>请选择打印机</source>
        <translation>Please choose a printer</translation>
    </message>
    <message>
        <source>打印指令发送成功</source>
        <translation>Print command sent</translation>
    </message>
    <message>
        <source>打印机连接失败</source>
        <translation>Printer connection failed</translation>
    </message>
    <message>
        <source>打印测试失败</source>
        <translation>Test print failed</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>是否清空线上共享标签模板。</source>
        <translation>Clear all shared label templates?</translation>
    </message>
    <message>
        <source>是否清空我的标签模板。</source>
        <translation>Clear all my label templates?</translation>
    </message>
    <message>
        <source>是否更新线上共享标签模板？</source>
        <translation>Update the shared label templates?</translation>
    </message>
    <message>
        <source>模板更新中</source>
        <translation>Updating templates</translation>
    </message>
    <message>
        <source>成功更新标签模板数量：%1</source>
        <translation>Label templates updated: %1</translation>
    </message>
    <message>
        <source>未配置云端地址</source>
        <translation>No cloud address configured</translation>
    </message>
    <message>
        <source>模板数据解析异常</source>
        <translation>Template data could not be read</translation>
    </message>
    <message>
        <source>标签模板更新失败</source>
        <translation>Label template update failed</translation>
    </message>
</context>
</TS>
