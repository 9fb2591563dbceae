<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AICloudOperate</name>
    <message>
        <source>上传到云端</source>
        <translation>Upload to cloud</translation>
    </message>
    <message>
        <source>系统随机生成提取码:</source>
        <translation>Random pickup code:</translation>
    </message>
    <message>
        <source>未生成提取码</source>
        <translation>No pickup code yet</translation>
    </message>
    <message>
        <source>上传到云端并生成提取码</source>
        <translation>Upload to cloud and get a pickup code</translation>
    </message>
    <message>
        <source>最近上传日期：</source>
        <translation>Last upload:</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>系统随机生成提取码：</source>
        <translation>Random pickup code:</translation>
    </message>
    <message>
        <source>注意:上传到云端的AI识别数据有效期为7天，7天后系统将自动删除。另一台设备输入提取码即可从云端下载并同步本设备的AI识别数据。</source>
        <translation>Note: AI data uploaded to the cloud is kept for 7 days and then deleted. Another device enters the pickup code to download and sync this device&apos;s AI data.</translation>
    </message>
    <message>
        <source>暂无数据</source>
        <translation>No data yet</translation>
    </message>
    <message>
        <source>从云端下载</source>
        <translation>Download from cloud</translation>
    </message>
    <message>
        <source>提取码：</source>
        <translation>Pickup code:</translation>
    </message>
    <message>
        <source>注意:如果两台设备的商品代码、设备型号、摄像头和秤盘不一致，不建议使用该功能，否则会导致AI识别异常。</source>
        <translation>Note: don&apos;t use this when the two devices differ in product codes, model, camera or scale platter; recognition would suffer.</translation>
    </message>
    <message>
        <source>请输入提取码</source>
        <translation>Enter the pickup code</translation>
    </message>
    <message>
        <source>操作太频繁，请稍后再试</source>
        <translation>Too many attempts; please try again later</translation>
    </message>
    <message>
        <source>上传中...</source>
        <translation>Uploading...</translation>
    </message>
    <message>
        <source>提取码不能为空</source>
        <translation>The pickup code is required</translation>
    </message>
    <message>
        <source>下载中...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>上传成功，已生成随机提取码</source>
        <translation>Uploaded; a random pickup code was made</translation>
    </message>
    <message>
        <source>上传失败</source>
        <translation>Upload failed</translation>
    </message>
    <message>
        <source>下载失败</source>
        <translation>Download failed</translation>
    </message>
    <message>
        <source>下载成功</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>已学习</source>
        <translation>Learned</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>解压失败</source>
        <translation>Could not unpack</translation>
    </message>
    <message>
        <source>版本不一致</source>
        <translation>Versions differ</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>未配置云端地址</source>
        <translation>No cloud address configured</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>AddParagraph</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>新增段落</source>
        <translation>New paragraph</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>段落1：</source>
        <translation>Paragraph 1:</translation>
    </message>
    <message>
        <source>段落2：</source>
        <translation>Paragraph 2:</translation>
    </message>
    <message>
        <source>段落3：</source>
        <translation>Paragraph 3:</translation>
    </message>
    <message>
        <source>段落4：</source>
        <translation>Paragraph 4:</translation>
    </message>
    <message>
        <source>段落5：</source>
        <translation>Paragraph 5:</translation>
    </message>
    <message>
        <source>段落6：</source>
        <translation>Paragraph 6:</translation>
    </message>
    <message>
        <source>段落7：</source>
        <translation>Paragraph 7:</translation>
    </message>
    <message>
        <source>段落8：</source>
        <translation>Paragraph 8:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>段落编辑</source>
        <translation>Edit paragraph</translation>
    </message>
    <message>
        <source>确认保存该段落数据？</source>
        <translation>Save this paragraph?</translation>
    </message>
    <message>
        <source>确认删除该段落数据？</source>
        <translation>Delete this paragraph?</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
</context>
<context>
    <name>AddPriceGroup</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>新建价格组</source>
        <translation>New price group</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>编号：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>组名：</source>
        <translation>Group name:</translation>
    </message>
    <message>
        <source>价格：</source>
        <translation>Price:</translation>
    </message>
    <message>
        <source>计价方式：</source>
        <translation>Pricing:</translation>
    </message>
    <message>
        <source>计件</source>
        <translation>Piece</translation>
    </message>
    <message>
        <source>称重</source>
        <translation>Weighed</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>打印标签：</source>
        <translation>Print label:</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>编辑价格组</source>
        <translation>Edit price group</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>编号不能为空</source>
        <translation>Code is required</translation>
    </message>
    <message>
        <source>组名不能为空</source>
        <translation>Group name is required</translation>
    </message>
    <message>
        <source>请输入正确的价格</source>
        <translation>Please enter a valid price</translation>
    </message>
    <message>
        <source>组名已存在</source>
        <translation>Group name already exists</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>确认删除？</source>
        <translation>Delete?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
    <message>
        <source>标签模板“%1”已不存在，请重新选择</source>
        <translation>Label template “%1” no longer exists; choose again</translation>
    </message>
    <message>
        <source>价格组已被同步更改，未保存</source>
        <translation>The price group was changed by a sync; not saved</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>组名</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>计价方式</source>
        <translation>Pricing</translation>
    </message>
    <message>
        <source>打印标签</source>
        <translation>Print label</translation>
    </message>
    <message>
        <source>%1：现为“%2”，您改为“%3”</source>
        <translation>%1: now “%2”, you changed it to “%3”</translation>
    </message>
    <message>
        <source>打开后该价格组已被修改：
%1
是否保存您的修改？</source>
        <translation>This price group was changed after you opened it:
%1
Save your changes?</translation>
    </message>
    <message>
        <source>价格组已被同步更改，未删除</source>
        <translation>The price group was changed by a sync; not deleted</translation>
    </message>
</context>
<context>
    <name>AiNoLearn</name>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>设置不学习商品</source>
        <translation>Goods not to learn</translation>
    </message>
    <message>
        <source>单品过滤</source>
        <translation>Goods filter</translation>
    </message>
    <message>
        <source>过滤关键字</source>
        <translation>Filter keywords</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>确定清空所有数据吗?</source>
        <translation>Clear all data?</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>BarcodeOutput</name>
    <message>
        <source>商品的价格组不存在，商品未输出</source>
        <translation>The product&apos;s price group does not exist, product not sent</translation>
    </message>
    <message>
        <source>该商品已不存在，商品未输出</source>
        <translation>The product no longer exists, product not sent</translation>
    </message>
    <message>
        <source>该商品已下架，商品未输出</source>
        <translation>The product has been delisted, product not sent</translation>
    </message>
    <message>
        <source>请将商品放上秤台</source>
        <translation>Please put the goods on the scale</translation>
    </message>
    <message>
        <source>无效重量</source>
        <translation>Invalid weight</translation>
    </message>
    <message>
        <source>商品未稳重，请稳重后点击</source>
        <translation>Not stable yet; pick when the weight is stable</translation>
    </message>
</context>
<context>
    <name>CandidateTile</name>
    <message>
        <source>下架</source>
        <translation>Delisted</translation>
    </message>
    <message>
        <source>%1元/%2</source>
        <translation>¥%1/%2</translation>
    </message>
    <message>
        <source>%1元/%2%3</source>
        <translation>¥%1/%2%3</translation>
    </message>
</context>
<context>
    <name>ChangePrice</name>
    <message>
        <source>改价</source>
        <translation>Change price</translation>
    </message>
    <message>
        <source>改价和折扣</source>
        <translation>Price change and discount</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>临时改价</source>
        <translation>One-time price</translation>
    </message>
    <message>
        <source>永久改价</source>
        <translation>Permanent price</translation>
    </message>
    <message>
        <source>折扣</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>请输入正确的数值</source>
        <translation>Please enter a valid number</translation>
    </message>
    <message>
        <source>最多支持两位小数</source>
        <translation>At most two decimals</translation>
    </message>
    <message>
        <source>折扣范围为0~1</source>
        <translation>Discount must be between 0 and 1</translation>
    </message>
</context>
<context>
    <name>ChangePrice2</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>临时改价</source>
        <translation>One-time price</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>蓝莓: 12.5元/kg</source>
        <translation>Blueberry: 12.5 yuan/kg</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>设置输入的后两个数字为小数点后两位，无需输入小数点。</source>
        <translation>The last two digits typed are the decimals; no decimal point needed.</translation>
    </message>
    <message>
        <source>永久改价</source>
        <translation>Permanent price</translation>
    </message>
    <message>
        <source>修改总价</source>
        <translation>Change total</translation>
    </message>
    <message>
        <source>折扣</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>计件</source>
        <translation>Piece</translation>
    </message>
    <message>
        <source>元</source>
        <translation>yuan</translation>
    </message>
    <message>
        <source>请输入内容</source>
        <translation>Please enter text</translation>
    </message>
    <message>
        <source>请输入正确的数值</source>
        <translation>Please enter a valid number</translation>
    </message>
    <message>
        <source>最多支持两位小数</source>
        <translation>At most two decimals</translation>
    </message>
    <message>
        <source>价格保存失败</source>
        <translation>Could not save the price</translation>
    </message>
    <message>
        <source>折扣范围为0~1</source>
        <translation>Discount must be between 0 and 1</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>ClassesLabel</name>
    <message>
        <source>新苹果</source>
        <translation>New apple</translation>
    </message>
</context>
<context>
    <name>ClassesNew</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>类别新增</source>
        <translation>New category</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>编号：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>排序：</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>刪除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>类别编辑</source>
        <translation>Edit category</translation>
    </message>
    <message>
        <source>编号/名称不能为空!</source>
        <translation>Code and name needed!</translation>
    </message>
    <message>
        <source>商品分类编号不能重复</source>
        <translation>Category codes must be unique</translation>
    </message>
    <message>
        <source>确定要删除吗？是否继续？</source>
        <translation>Delete? Continue?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>ClickGoods</name>
    <message>
        <source>%1元/%2</source>
        <translation>%1 yuan/%2</translation>
    </message>
    <message>
        <source>%1元/%2%3</source>
        <translation>%1 yuan/%2%3</translation>
    </message>
</context>
<context>
    <name>CropImage</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>CustomButton</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>自定义按钮</source>
        <translation>Custom buttons</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>结果展示</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Customise</translation>
    </message>
    <message>
        <source>请按顺序选择3个按钮</source>
        <translation>Choose 3 buttons in order</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>归零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>改价</source>
        <translation>Change price</translation>
    </message>
    <message>
        <source>折扣</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>快速学习</source>
        <translation>Fast learning</translation>
    </message>
    <message>
        <source>焦点定位</source>
        <translation>Focus point</translation>
    </message>
    <message>
        <source>手动取数</source>
        <translation>Manual import</translation>
    </message>
    <message>
        <source>清空选择</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>最多选择3个按钮</source>
        <translation>Choose at most 3 buttons</translation>
    </message>
    <message>
        <source>请选择3个按钮</source>
        <translation>Please choose 3 buttons</translation>
    </message>
</context>
<context>
    <name>DbInfoNet</name>
    <message>
        <source>数据库类型:</source>
        <translation>Database type:</translation>
    </message>
    <message>
        <source>Mysql</source>
        <translation>Mysql</translation>
    </message>
    <message>
        <source>SqlServer</source>
        <translation>SqlServer</translation>
    </message>
    <message>
        <source>Sqlite</source>
        <translation>Sqlite</translation>
    </message>
    <message>
        <source>Oracle</source>
        <translation>Oracle</translation>
    </message>
    <message>
        <source>Firebird</source>
        <translation>Firebird</translation>
    </message>
    <message>
        <source>Berdy</source>
        <translation>Berdy</translation>
    </message>
    <message>
        <source>WXSqlite</source>
        <translation>WXSqlite</translation>
    </message>
    <message>
        <source>Access</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>SQLAnywhere</source>
        <translation>SQLAnywhere</translation>
    </message>
    <message>
        <source>数据库IP地址:</source>
        <translation>Database IP address:</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
    </message>
    <message>
        <source>数据库账户:</source>
        <translation>Database user:</translation>
    </message>
    <message>
        <source>数据库密码:</source>
        <translation>Database password:</translation>
    </message>
    <message>
        <source>数据库名称:</source>
        <translation>Database name:</translation>
    </message>
    <message>
        <source>更新频率:</source>
        <translation>Update interval:</translation>
    </message>
    <message>
        <source>启动时</source>
        <translation>At start</translation>
    </message>
    <message>
        <source>每1分钟</source>
        <translation>Every minute</translation>
    </message>
    <message>
        <source>每2分钟</source>
        <translation>Every 2 minutes</translation>
    </message>
    <message>
        <source>每3分钟</source>
        <translation>Every 3 minutes</translation>
    </message>
    <message>
        <source>每4分钟</source>
        <translation>Every 4 minutes</translation>
    </message>
    <message>
        <source>每5分钟</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>每10分钟</source>
        <translation>Every 10 minutes</translation>
    </message>
    <message>
        <source>每30分钟</source>
        <translation>Every 30 minutes</translation>
    </message>
    <message>
        <source>每1小时</source>
        <translation>Every hour</translation>
    </message>
    <message>
        <source>每2小时</source>
        <translation>Every 2 hours</translation>
    </message>
    <message>
        <source>每3小时</source>
        <translation>Every 3 hours</translation>
    </message>
    <message>
        <source>每6小时</source>
        <translation>Every 6 hours</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>恢复默认值</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>恢复默认值成功</source>
        <translation>Defaults restored</translation>
    </message>
    <message>
        <source>设置完成，请核查设置参数后，
点击【测试】按钮，查看测试结果。</source>
        <translation>Done. Check the settings,
then press [Test] to see the result.</translation>
    </message>
    <message>
        <source>测试中...</source>
        <translation>Testing...</translation>
    </message>
    <message>
        <source>确定要恢复默认值吗？</source>
        <translation>Restore the defaults?</translation>
    </message>
    <message>
        <source>保存失败，设置未写入</source>
        <translation>Save failed: the settings were not written</translation>
    </message>
</context>
<context>
    <name>DefaultPriceChange</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>设置默认改价商品</source>
        <translation>Default price-change goods</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>确定清空所有数据吗?</source>
        <translation>Clear all data?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>DeleteRecord</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>青苹果</source>
        <translation>Green apple</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>删除最近一次的AI学习记录</source>
        <translation>Delete the last learning record</translation>
    </message>
    <message>
        <source>删除本商品全部AI学习记录</source>
        <translation>Delete all AI learning records</translation>
    </message>
    <message>
        <source>商品编辑</source>
        <translation>Edit product</translation>
    </message>
    <message>
        <source>刪除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>无法打开编辑</source>
        <translation>Cannot open for editing</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>删除失败：</source>
        <translation>Delete failed: </translation>
    </message>
</context>
<context>
    <name>DownloadTool</name>
    <message>
        <source>Downloading %1...</source>
        <translation>Downloading %1...</translation>
    </message>
    <message>
        <source>Downloaded %1 bytes to %2 in %3</source>
        <translation>Downloaded %1 bytes to %2 in %3</translation>
    </message>
</context>
<context>
    <name>FastLearning</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>建议连续学习10次左右</source>
        <translation>About 10 captures in a row are recommended</translation>
    </message>
    <message>
        <source>第一步：请点击【选择商品】按钮，手动搜索并选择要学习的商品。</source>
        <translation>Step 1: press [Choose goods], then search for and choose the product to learn.</translation>
    </message>
    <message>
        <source>拍照学习</source>
        <translation>Capture and learn</translation>
    </message>
    <message>
        <source>选择商品</source>
        <translation>Choose goods</translation>
    </message>
    <message>
        <source>保存学习结果</source>
        <translation>Save learning</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>清除历史学习</source>
        <translation>Clear learning history</translation>
    </message>
    <message>
        <source>第二步: 请先把商品放在秤盘上, 然后, 点击【拍照学习】按钮。
提示:
1、请拍摄不同数量、随机组合形态、不同旋转角度、正面和反面、不套袋子和套袋子等商品图片;
2、保障拍照的区域, 包含秤盘以及秤盘附件区域无其他物品,避免干扰AI识别结果。</source>
        <translation>Step 2: put the goods on the scale, then press [Capture and learn].
Tips:
1. Take pictures with different amounts, random groupings, turned at different angles, both sides, with and without a bag;
2. Keep the platter and the area around it clear of other things, so they don&apos;t disturb recognition.</translation>
    </message>
    <message>
        <source>请选择需要学习的商品</source>
        <translation>Please choose goods to learn</translation>
    </message>
    <message>
        <source>未打开摄像头</source>
        <translation>The camera is not open</translation>
    </message>
    <message>
        <source>未进行拍照学习</source>
        <translation>No pictures learned yet</translation>
    </message>
    <message>
        <source>学习完成</source>
        <translation>Learned</translation>
    </message>
    <message>
        <source>请选择要清除的商品</source>
        <translation>Please choose goods to clear</translation>
    </message>
    <message>
        <source>确定要删除吗？是否继续？</source>
        <translation>Delete? Continue?</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。</source>
        <translation>The camera caught no picture. Check the camera&apos;s plug, then restart the program.</translation>
    </message>
    <message>
        <source>摄像头被其他应用程序占用</source>
        <translation>The camera is used by another program</translation>
    </message>
    <message>
        <source>学习失败：</source>
        <translation>Learning failed: </translation>
    </message>
    <message>
        <source>删除失败：</source>
        <translation>Delete failed: </translation>
    </message>
    <message>
        <source>拍照学习失败：</source>
        <translation>Photo not taken: </translation>
    </message>
    <message>
        <source>已学习%1张，%2张未学习：%3</source>
        <translation>%1 learned, %2 not learned: %3</translation>
    </message>
    <message>
        <source>学习模式恢复失败：</source>
        <translation>Learning mode not restored: </translation>
    </message>
</context>
<context>
    <name>Fetching</name>
    <message>
        <source>取数失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>测试成功</source>
        <translation>Test passed</translation>
    </message>
    <message>
        <source>测试失败</source>
        <translation>Test failed</translation>
    </message>
    <message>
        <source>数据库打开失败</source>
        <translation>Could not open the database</translation>
    </message>
    <message>
        <source>已接收商品数量：</source>
        <translation>Goods received:</translation>
    </message>
    <message>
        <source>正在取数，请稍后再试</source>
        <translation>An import is already running; please try again later.</translation>
    </message>
    <message>
        <source>取数已暂停</source>
        <translation>Importing is paused.</translation>
    </message>
    <message>
        <source>所选取数模板不存在</source>
        <translation>The selected preset no longer exists.</translation>
    </message>
</context>
<context>
    <name>FilterEdit</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>确定要删除关键字吗</source>
        <translation>Delete this keyword?</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>编辑关键字</source>
        <translation>Edit keyword</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>关键字</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>新增关键字</source>
        <translation>New keyword</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>FilterKey</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>商品图片匹配过滤关键字</source>
        <translation>Picture matching filter keywords</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>过滤关键字</source>
        <translation>Filter keywords</translation>
    </message>
    <message>
        <source>启用或者禁用</source>
        <translation>On or off</translation>
    </message>
    <message>
        <source>不学习商品过滤关键字</source>
        <translation>Keywords of goods not learned</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>FloatingWidget</name>
    <message>
        <source>YALO_POS_Plugin</source>
        <translation>YALO_POS_Plugin</translation>
    </message>
    <message>
        <source>毛重(kg)</source>
        <translation>Gross (kg)</translation>
    </message>
    <message>
        <source>0.000</source>
        <translation>0.000</translation>
    </message>
</context>
<context>
    <name>FunctionMenu</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>折扣</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>快速学习</source>
        <translation>Fast learning</translation>
    </message>
    <message>
        <source>焦点定位</source>
        <translation>Focus point</translation>
    </message>
    <message>
        <source>手动取数</source>
        <translation>Manual import</translation>
    </message>
    <message>
        <source>自定义按钮</source>
        <translation>Custom buttons</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>归零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>改价</source>
        <translation>Change price</translation>
    </message>
</context>
<context>
    <name>GoodsLabel</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>新增商品</source>
        <translation>New product</translation>
    </message>
    <message>
        <source>火龙果</source>
        <translation>Dragon fruit</translation>
    </message>
    <message>
        <source>编号:</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>12.88元/斤</source>
        <translation>12.88 yuan/jin</translation>
    </message>
    <message>
        <source>%1元/%2</source>
        <translation>%1 yuan/%2</translation>
    </message>
    <message>
        <source>%1元/%2%3</source>
        <translation>%1 yuan/%2%3</translation>
    </message>
</context>
<context>
    <name>GoodsNew</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>商品新增</source>
        <translation>New product</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>编号：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>类别：</source>
        <translation>Category:</translation>
    </message>
    <message>
        <source>助记符：</source>
        <translation>Mnemonic:</translation>
    </message>
    <message>
        <source>单价：</source>
        <translation>Unit price:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>PLU：</source>
        <translation>PLU:</translation>
    </message>
    <message>
        <source>倍数：</source>
        <translation>Multiple:</translation>
    </message>
    <message>
        <source>备注：</source>
        <translation>Note:</translation>
    </message>
    <message>
        <source>排序：</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>计价方式：</source>
        <translation>Pricing:</translation>
    </message>
    <message>
        <source>计件</source>
        <translation>Piece</translation>
    </message>
    <message>
        <source>称重</source>
        <translation>Weighed</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Unit:</translation>
    </message>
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
        <source>保质期：</source>
        <translation>Shelf life:</translation>
    </message>
    <message>
        <source>特定标签：</source>
        <translation>Specific label:</translation>
    </message>
    <message>
        <source>上架：</source>
        <translation>Listed:</translation>
    </message>
    <message>
        <source>段落：</source>
        <translation>Paragraph:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>刪除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>商品编辑</source>
        <translation>Edit product</translation>
    </message>
    <message>
        <source>摄像头不可用</source>
        <translation>Camera unavailable</translation>
    </message>
    <message>
        <source>编号/名称不能为空!</source>
        <translation>Code and name are required!</translation>
    </message>
    <message>
        <source>单价不能为空！</source>
        <translation>Unit price is required!</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>商品编号不能重复</source>
        <translation>Product codes must be unique</translation>
    </message>
    <message>
        <source>确定要删除吗？是否继续？</source>
        <translation>Delete? Continue?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>单价必须是数字！</source>
        <translation>Unit price must be a number!</translation>
    </message>
    <message>
        <source>单价不能为负数！</source>
        <translation>Unit price cannot be negative!</translation>
    </message>
    <message>
        <source>保质期必须是整数！</source>
        <translation>Shelf life must be a whole number!</translation>
    </message>
    <message>
        <source>图片保存失败</source>
        <translation>The picture could not be stored</translation>
    </message>
    <message>
        <source>请选择图片文件</source>
        <translation>Please choose a picture file</translation>
    </message>
    <message>
        <source>保质期不能为负数！</source>
        <translation>The shelf life cannot be negative!</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>助记符</source>
        <translation>Mnemonic</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>倍数</source>
        <translation>Multiple</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>特定标签</source>
        <translation>Specific label</translation>
    </message>
    <message>
        <source>保质期</source>
        <translation>Shelf life</translation>
    </message>
    <message>
        <source>单价</source>
        <translation>Unit price</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>计价方式</source>
        <translation>Pricing</translation>
    </message>
    <message>
        <source>排序</source>
        <translation>Sort order</translation>
    </message>
    <message>
        <source>上架</source>
        <translation>Listed</translation>
    </message>
    <message>
        <source>段落</source>
        <translation>Paragraph</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>该商品已不存在，未保存</source>
        <translation>This product no longer exists; not saved</translation>
    </message>
    <message>
        <source>%1：现为“%2”，您改为“%3”</source>
        <translation>%1: now “%2”, you changed it to “%3”</translation>
    </message>
    <message>
        <source>打开后该商品已被修改：
%1
是否保存您的修改？</source>
        <translation>This product was changed after you opened it:
%1
Save your changes?</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
</context>
<context>
    <name>Image</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>×</source>
        <translation>×</translation>
    </message>
</context>
<context>
    <name>LabelEdit</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>标签名称：</source>
        <translation>Template name:</translation>
    </message>
    <message>
        <source>标签宽(mm)：</source>
        <translation>Label width (mm):</translation>
    </message>
    <message>
        <source>标签高(mm)：</source>
        <translation>Label height (mm):</translation>
    </message>
    <message>
        <source>偏移X：</source>
        <translation>Offset X:</translation>
    </message>
    <message>
        <source>偏移Y：</source>
        <translation>Offset Y:</translation>
    </message>
    <message>
        <source>类型：</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>单品标签</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>定价标签</source>
        <translation>Fixed</translation>
    </message>
    <message>
        <source>基础</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>元素</source>
        <translation>Elements</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>二维码</source>
        <translation>QR code</translation>
    </message>
    <message>
        <source>段落1</source>
        <translation>Paragraph 1</translation>
    </message>
    <message>
        <source>段落2</source>
        <translation>Paragraph 2</translation>
    </message>
    <message>
        <source>段落3</source>
        <translation>Paragraph 3</translation>
    </message>
    <message>
        <source>段落4</source>
        <translation>Paragraph 4</translation>
    </message>
    <message>
        <source>段落5</source>
        <translation>Paragraph 5</translation>
    </message>
    <message>
        <source>段落6</source>
        <translation>Paragraph 6</translation>
    </message>
    <message>
        <source>段落7</source>
        <translation>Paragraph 7</translation>
    </message>
    <message>
        <source>段落8</source>
        <translation>Paragraph 8</translation>
    </message>
    <message>
        <source>品名：红心火龙果</source>
        <translation>Name: Red dragon fruit</translation>
    </message>
    <message>
        <source>编号：100001</source>
        <translation>Code: 100001</translation>
    </message>
    <message>
        <source>条码：2210001005159</source>
        <translation>Barcode: 2210001005159</translation>
    </message>
    <message>
        <source>打印日期：1997-01-01 00:00:00</source>
        <translation>Printed: 1997-01-01 00:00:00</translation>
    </message>
    <message>
        <source>日期：1997-01-01</source>
        <translation>Date: 1997-01-01</translation>
    </message>
    <message>
        <source>时间：00:00:00</source>
        <translation>Time: 00:00:00</translation>
    </message>
    <message>
        <source>价格：6.89元/kg</source>
        <translation>Price: 6.89 yuan/kg</translation>
    </message>
    <message>
        <source>重量/数量：12.555kg</source>
        <translation>Weight/count: 12.555kg</translation>
    </message>
    <message>
        <source>皮重：3.12</source>
        <translation>Tare: 3.12</translation>
    </message>
    <message>
        <source>总价：86.54元</source>
        <translation>Total: 86.54 yuan</translation>
    </message>
    <message>
        <source>单位：kg</source>
        <translation>Unit: kg</translation>
    </message>
    <message>
        <source>保质期：20</source>
        <translation>Shelf life: 20</translation>
    </message>
    <message>
        <source>有效期：2021-11-23</source>
        <translation>Best before: 2021-11-23</translation>
    </message>
    <message>
        <source>店铺名：门店名称</source>
        <translation>Shop: store name</translation>
    </message>
    <message>
        <source>PLU：0001</source>
        <translation>PLU: 0001</translation>
    </message>
    <message>
        <source>累计笔数：99</source>
        <translation>Count: 99</translation>
    </message>
    <message>
        <source>累计金额：999</source>
        <translation>Sum: 999</translation>
    </message>
    <message>
        <source>秤号：01</source>
        <translation>Scale No.: 01</translation>
    </message>
    <message>
        <source>折前单价：8.8</source>
        <translation>Before discount: 8.8</translation>
    </message>
    <message>
        <source>折前总价：88</source>
        <translation>Total before discount: 88</translation>
    </message>
    <message>
        <source>常量</source>
        <translation>Constant</translation>
    </message>
    <message>
        <source>变量</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>内容：</source>
        <translation>Content:</translation>
    </message>
    <message>
        <source>数据源：</source>
        <translation>Data source:</translation>
    </message>
    <message>
        <source>品名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>打印日期</source>
        <translation>Print date</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>价格</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>重量/数量</source>
        <translation>Weight/count</translation>
    </message>
    <message>
        <source>皮重</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>总价</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>保质期</source>
        <translation>Shelf life</translation>
    </message>
    <message>
        <source>有效期</source>
        <translation>Best before</translation>
    </message>
    <message>
        <source>商铺名</source>
        <translation>Shop name</translation>
    </message>
    <message>
        <source>PLU</source>
        <translation>PLU</translation>
    </message>
    <message>
        <source>累计笔数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>累计金额</source>
        <translation>Sum</translation>
    </message>
    <message>
        <source>秤号</source>
        <translation>Scale No.</translation>
    </message>
    <message>
        <source>折前单价</source>
        <translation>Unit price before discount</translation>
    </message>
    <message>
        <source>折前总价</source>
        <translation>Total before discount</translation>
    </message>
    <message>
        <source>条码类型：</source>
        <translation>Barcode type:</translation>
    </message>
    <message>
        <source>Code128</source>
        <translation>Code128</translation>
    </message>
    <message>
        <source>EAN</source>
        <translation>EAN</translation>
    </message>
    <message>
        <source>QRCode</source>
        <translation>QRCode</translation>
    </message>
    <message>
        <source>字体：</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>11</source>
        <translation>11</translation>
    </message>
    <message>
        <source>15</source>
        <translation>15</translation>
    </message>
    <message>
        <source>18</source>
        <translation>18</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>22</source>
        <translation>22</translation>
    </message>
    <message>
        <source>25</source>
        <translation>25</translation>
    </message>
    <message>
        <source>27</source>
        <translation>27</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>33</source>
        <translation>33</translation>
    </message>
    <message>
        <source>35</source>
        <translation>35</translation>
    </message>
    <message>
        <source>40</source>
        <translation>40</translation>
    </message>
    <message>
        <source>45</source>
        <translation>45</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>60</source>
        <translation>60</translation>
    </message>
    <message>
        <source>70</source>
        <translation>70</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>宽度(mm)：</source>
        <translation>Width (mm):</translation>
    </message>
    <message>
        <source>高度(mm)：</source>
        <translation>Height (mm):</translation>
    </message>
    <message>
        <source>X轴：</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>+</source>
        <translation>+</translation>
    </message>
    <message>
        <source>Y轴：</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>缩放：</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <source>旋转：</source>
        <translation>Rotation:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>90</source>
        <translation>90</translation>
    </message>
    <message>
        <source>180</source>
        <translation>180</translation>
    </message>
    <message>
        <source>270</source>
        <translation>270</translation>
    </message>
    <message>
        <source>单位：</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>校验码：</source>
        <translation>Check digit:</translation>
    </message>
    <message>
        <source>整体旋转：</source>
        <translation>Rotate all:</translation>
    </message>
    <message>
        <source>条码文：</source>
        <translation>Barcode text:</translation>
    </message>
    <message>
        <source>不打印</source>
        <translation>Don&apos;t print</translation>
    </message>
    <message>
        <source>上方</source>
        <translation>Above</translation>
    </message>
    <message>
        <source>下方</source>
        <translation>Below</translation>
    </message>
    <message>
        <source>上方和下方</source>
        <translation>Above and below</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>上传模板</source>
        <translation>Upload template</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>请添加标签元素</source>
        <translation>Please add label elements</translation>
    </message>
    <message>
        <source>二维码-%1</source>
        <translation>QR code-%1</translation>
    </message>
    <message>
        <source>条码-%1</source>
        <translation>Barcode-%1</translation>
    </message>
    <message>
        <source>条码格式不支持该类型</source>
        <translation>The barcode format does not support this type</translation>
    </message>
    <message>
        <source>标签名称不能为空</source>
        <translation>Template name is required</translation>
    </message>
    <message>
        <source>标签宽度不能为空</source>
        <translation>Label width is required</translation>
    </message>
    <message>
        <source>标签高度不能为空</source>
        <translation>Label height is required</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>标签名称已存在</source>
        <translation>Template name already exists</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>未配置云端地址</source>
        <translation>No cloud address configured</translation>
    </message>
    <message>
        <source>网络错误，获取token失败</source>
        <translation>Network error: could not get a token</translation>
    </message>
    <message>
        <source>获取token失败</source>
        <translation>Could not get a token</translation>
    </message>
    <message>
        <source>网络错误，上传模板失败</source>
        <translation>Network error: template upload failed</translation>
    </message>
    <message>
        <source>上传成功</source>
        <translation>Uploaded</translation>
    </message>
    <message>
        <source>上传模板失败: %1</source>
        <translation>Template upload failed: %1</translation>
    </message>
    <message>
        <source>确认删除此标签模板？</source>
        <translation>Delete this label template?</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
    <message>
        <source>导出标签模板</source>
        <translation>Export label template</translation>
    </message>
    <message>
        <source>文件创建失败</source>
        <translation>Could not create the file</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Exported</translation>
    </message>
    <message>
        <source>导入标签模板</source>
        <translation>Import label template</translation>
    </message>
    <message>
        <source>文件打开失败</source>
        <translation>Could not open the file</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>是否上传模板？</source>
        <translation>Upload the template?</translation>
    </message>
    <message>
        <source>标签打印失败：未选择打印机</source>
        <translation>Label printing failed: no printer is chosen</translation>
    </message>
    <message>
        <source>标签打印失败：打印机未连接或拒绝了打印任务</source>
        <translation>Label printing failed: the printer is not connected or refused the job</translation>
    </message>
    <message>
        <source>上传模板失败</source>
        <translation>Template upload failed</translation>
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
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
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
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>60✱40</source>
        <translation>60✱40</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>LabelTextItem</name>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>红心火龙果</source>
        <translation>Red dragon fruit</translation>
    </message>
    <message>
        <source>6.89元/kg</source>
        <translation>6.89 yuan/kg</translation>
    </message>
    <message>
        <source>86.54元</source>
        <translation>86.54 yuan</translation>
    </message>
    <message>
        <source>门店名称</source>
        <translation>Store name</translation>
    </message>
    <message>
        <source>段落1</source>
        <translation>Paragraph 1</translation>
    </message>
    <message>
        <source>段落2</source>
        <translation>Paragraph 2</translation>
    </message>
    <message>
        <source>段落3</source>
        <translation>Paragraph 3</translation>
    </message>
    <message>
        <source>段落4</source>
        <translation>Paragraph 4</translation>
    </message>
    <message>
        <source>段落5</source>
        <translation>Paragraph 5</translation>
    </message>
    <message>
        <source>段落6</source>
        <translation>Paragraph 6</translation>
    </message>
    <message>
        <source>段落7</source>
        <translation>Paragraph 7</translation>
    </message>
    <message>
        <source>段落8</source>
        <translation>Paragraph 8</translation>
    </message>
</context>
<context>
    <name>LogoAndTitle</name>
    <message>
        <source>自定义Logo和名称</source>
        <translation>Custom logo and title</translation>
    </message>
    <message>
        <source>自定义名称：</source>
        <translation>Custom title:</translation>
    </message>
    <message>
        <source>最大长度为30</source>
        <translation>At most 30 characters</translation>
    </message>
    <message>
        <source>自定义Logo：</source>
        <translation>Custom logo:</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>选择Logo</source>
        <translation>Choose logo</translation>
    </message>
    <message>
        <source>YALO AI</source>
        <translation>YALO AI</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>YALO_POS_Plugin</source>
        <translation>YALO_POS_Plugin</translation>
    </message>
    <message>
        <source>本地时间</source>
        <translation>Local time</translation>
    </message>
    <message>
        <source>秤号：</source>
        <translation>Scale No.:</translation>
    </message>
    <message>
        <source>NULL</source>
        <translation>NULL</translation>
    </message>
    <message>
        <source>传秤时间：</source>
        <translation>Scale transfer:</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>MAX:6/15kg</source>
        <translation>MAX:6/15kg</translation>
    </message>
    <message>
        <source>快速学习</source>
        <translation>Fast learning</translation>
    </message>
    <message>
        <source>手动取数</source>
        <translation>Manual import</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>总价</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>kg</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>0.000</source>
        <translation>0.000</translation>
    </message>
    <message>
        <source>毛重</source>
        <translation>Gross</translation>
    </message>
    <message>
        <source>(kg)</source>
        <translation>(kg)</translation>
    </message>
    <message>
        <source>皮重</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>(0.000)(kg)</source>
        <translation>(0.000)(kg)</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>零位</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>归零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>改价</source>
        <translation>Change price</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>YALO</source>
        <translation>YALO</translation>
    </message>
    <message>
        <source>装载台面上空空如也~ 
 请放置您要称重的商品，AI智能将帮您快速识别~  </source>
        <translation>The scale is empty~ 
 Put your goods on it and the AI will recognise them~  </translation>
    </message>
    <message>
        <source>商品数量：</source>
        <translation>Goods:</translation>
    </message>
    <message>
        <source>撤销点选</source>
        <translation>Undo pick</translation>
    </message>
    <message>
        <source>请输入PLU号或者名称首字母</source>
        <translation>Enter a PLU or the name&apos;s initials</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>暂停识别</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>重新识别</source>
        <translation>Recognise again</translation>
    </message>
    <message>
        <source>正在启动...</source>
        <translation>Starting...</translation>
    </message>
    <message>
        <source>算法初始化失败</source>
        <translation>Recognition failed to start</translation>
    </message>
    <message>
        <source>折扣</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>焦点定位</source>
        <translation>Focus point</translation>
    </message>
    <message>
        <source>快速
学习</source>
        <translation>Fast
learning</translation>
    </message>
    <message>
        <source>焦点
定位</source>
        <translation>Focus
point</translation>
    </message>
    <message>
        <source>手动
取数</source>
        <translation>Manual
import</translation>
    </message>
    <message>
        <source>长按2s置顶窗口</source>
        <translation>Hold 2 s to pin the window</translation>
    </message>
    <message>
        <source>获取失败</source>
        <translation>Could not get it</translation>
    </message>
    <message>
        <source>AI模型已更新，正在自动重新学习中，请稍后……
%1%</source>
        <translation>The AI model was updated and is relearning, please wait...
%1%</translation>
    </message>
    <message>
        <source>已接收商品数量：</source>
        <translation>Goods received:</translation>
    </message>
    <message>
        <source>取数中...</source>
        <translation>Importing...</translation>
    </message>
    <message>
        <source>此商品已下架，如需销售，请在商品管理上架商品。</source>
        <translation>This product is delisted. To sell it, list it again on the Goods page.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>当您首次点击【暂停识别】按钮后，本应用软件暂停AI图像自动识别功能。</source>
        <translation>Pressing [Pause] stops automatic recognition.</translation>
    </message>
    <message>
        <source>当您再次点击【暂停识别】按钮后，本应用软件恢复AI图像自动识别功能。</source>
        <translation>Press [Pause] again to resume automatic recognition.</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter the password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>当前升级的版本为%1, 新版本为%2, 请问确定要升级吗？</source>
        <translation>The current version is %1 and the new version is %2. Update now?</translation>
    </message>
    <message>
        <source>升级程序无法启动</source>
        <translation>The updater could not start</translation>
    </message>
    <message>
        <source>未识别出来~ 
 请点击重新识别，或使用搜索进行学习~</source>
        <translation>Nothing recognised~ 
 Press Recognise again, or search to teach it~</translation>
    </message>
    <message>
        <source>此商品禁止打折</source>
        <translation>No discount on this product</translation>
    </message>
    <message>
        <source>该商品为0元商品是否改价，请选择【确定】或【取消】；点击【确定】后弹出临时改价对话框。</source>
        <translation>This product&apos;s price is 0. Change it? Press [OK] to enter a one-time price, or [Cancel].</translation>
    </message>
    <message>
        <source>计件</source>
        <translation>Piece</translation>
    </message>
    <message>
        <source>请输入计件数量</source>
        <translation>Enter the piece count</translation>
    </message>
    <message>
        <source>输入无效</source>
        <translation>Invalid input</translation>
    </message>
    <message>
        <source>未选择标签</source>
        <translation>No label chosen</translation>
    </message>
    <message>
        <source>标签打印失败</source>
        <translation>Label printing failed</translation>
    </message>
    <message>
        <source>元</source>
        <translation>yuan</translation>
    </message>
    <message>
        <source>请选择改价商品</source>
        <translation>Please choose goods to reprice</translation>
    </message>
    <message>
        <source>请选择折扣商品</source>
        <translation>Please choose goods to discount</translation>
    </message>
    <message>
        <source>改价功能已停用，请在设置中开启改价功能</source>
        <translation>Price changes are off; turn them on in the settings</translation>
    </message>
    <message>
        <source>折扣功能已停用，请在设置中开启折扣功能</source>
        <translation>Discounts are off; turn them on in the settings</translation>
    </message>
    <message>
        <source>净重</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>算法未完成初始化</source>
        <translation>Recognition is still starting</translation>
    </message>
    <message>
        <source>摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。</source>
        <translation>The camera caught no picture. Check the camera&apos;s plug, then restart the program.</translation>
    </message>
    <message>
        <source>商品未达到AI识别重量</source>
        <translation>Below the recognition weight</translation>
    </message>
    <message>
        <source>装载台面上空空如也~
请放置您要称重的商品，AI智能将帮您快速识别~  </source>
        <translation>The scale is empty~
Put your goods on it and the AI will recognise them~  </translation>
    </message>
    <message>
        <source>无效重量</source>
        <translation>Invalid weight</translation>
    </message>
    <message>
        <source>请先把皮重归零</source>
        <translation>Please zero the tare first</translation>
    </message>
    <message>
        <source>请稳重后去皮</source>
        <translation>Tare when the weight is stable</translation>
    </message>
    <message>
        <source>请输入去皮重量(%1)</source>
        <translation>Enter the tare (%1)</translation>
    </message>
    <message>
        <source>提示：当前重量为负数，去皮重量要求大于等于0，皮重和毛重均已归零。</source>
        <translation>Note: the weight is negative; the tare must be 0 or more, so tare and gross were set to zero.</translation>
    </message>
    <message>
        <source>连接秤失败，请检查秤类型、端口、波特率等，
请进入设置进行修改并重启插件</source>
        <translation>Could not connect the scale. Check the scale type, port and baud rate
in the settings, then restart the program</translation>
    </message>
    <message>
        <source>电子秤重量读取异常</source>
        <translation>Could not read the scale&apos;s weight</translation>
    </message>
    <message>
        <source>识别超时</source>
        <translation>Recognition timed out</translation>
    </message>
    <message>
        <source>撤销失败：</source>
        <translation>Undo failed: </translation>
    </message>
    <message>
        <source>学习失败：</source>
        <translation>Learning failed: </translation>
    </message>
    <message>
        <source>传秤失败：商品未能保存</source>
        <translation>Scale transfer failed: the products were not stored</translation>
    </message>
    <message>
        <source>识别区域设置失败：</source>
        <translation>Recognition area not set: </translation>
    </message>
    <message>
        <source>摄像头打开失败：</source>
        <translation>Camera could not be opened: </translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>上一件商品正在输出，请稍候</source>
        <translation>The previous item is still being sent, please wait</translation>
    </message>
    <message>
        <source>价格保存失败</source>
        <translation>Could not save the price</translation>
    </message>
</context>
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
    <message>
        <source>备份文件不存在</source>
        <translation>The backup file does not exist</translation>
    </message>
    <message>
        <source>备份文件含有不属于备份的内容</source>
        <translation>The backup file contains items that do not belong to a backup</translation>
    </message>
    <message>
        <source>备份文件已损坏</source>
        <translation>The backup file is damaged</translation>
    </message>
    <message>
        <source>磁盘空间不足或无法写入</source>
        <translation>Not enough disk space, or the disk cannot be written</translation>
    </message>
    <message>
        <source>数据文件无法替换</source>
        <translation>The data files cannot be replaced</translation>
    </message>
    <message>
        <source>恢复备份%1失败：数据文件无法替换，部分原数据未能放回，请联系技术人员。</source>
        <translation>Restoring backup %1 failed: the data files cannot be replaced and some of the previous data could not be put back. Please contact technical support.</translation>
    </message>
    <message>
        <source>备份文件无法读取</source>
        <translation>The backup file cannot be read</translation>
    </message>
    <message>
        <source>恢复备份%1失败：%2。当前仍使用恢复前的数据。</source>
        <translation>Restoring backup %1 failed: %2. The data from before the restore is still in use.</translation>
    </message>
</context>
<context>
    <name>MyMessageBox</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MyTime</name>
    <message>
        <source>星期一</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>星期日</source>
        <translation>Sunday</translation>
    </message>
</context>
<context>
    <name>NineKey</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>NoLearnLabel</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>商品库中无此商品</source>
        <translation>Not in the product list</translation>
    </message>
</context>
<context>
    <name>OneToManyWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>一价多品</source>
        <translation>One price, many goods</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>编辑价格组</source>
        <translation>Edit price group</translation>
    </message>
    <message>
        <source>全选商品</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>清空选择</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>批量添加</source>
        <translation>Add several</translation>
    </message>
    <message>
        <source>移除商品</source>
        <translation>Remove goods</translation>
    </message>
    <message>
        <source>清空价格组</source>
        <translation>Clear price groups</translation>
    </message>
    <message>
        <source>删除价格组</source>
        <translation>Delete price group</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>全部价格组</source>
        <translation>All groups</translation>
    </message>
    <message>
        <source>成功添加价格组</source>
        <translation>Price group added</translation>
    </message>
    <message>
        <source>成功更新价格组：“%1”</source>
        <translation>Price group &quot;%1&quot; updated</translation>
    </message>
    <message>
        <source>成功删除价格组：“%1”</source>
        <translation>Price group &quot;%1&quot; deleted</translation>
    </message>
    <message>
        <source>确认删除价格组“%1”？</source>
        <translation>Delete price group &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
    <message>
        <source>确认清空价格组？</source>
        <translation>Clear all price groups?</translation>
    </message>
    <message>
        <source>清空失败</source>
        <translation>Clear failed</translation>
    </message>
    <message>
        <source>商品添加成功</source>
        <translation>Product added</translation>
    </message>
    <message>
        <source>确认移除选中商品？</source>
        <translation>Remove the selected goods?</translation>
    </message>
    <message>
        <source>移除失败</source>
        <translation>Remove failed</translation>
    </message>
    <message>
        <source>价格组已被同步更改，未删除</source>
        <translation>The price group was changed by a sync; not deleted</translation>
    </message>
    <message>
        <source>价格组已被同步更改，未添加商品</source>
        <translation>The price group was changed by a sync; no products added</translation>
    </message>
    <message>
        <source>%1个商品未添加：已删除或已属于其他价格组</source>
        <translation>%1 product(s) not added: deleted or already in another price group</translation>
    </message>
    <message>
        <source>价格组已被同步更改，未移除商品</source>
        <translation>The price group was changed by a sync; no products removed</translation>
    </message>
</context>
<context>
    <name>PageNavigator</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>第1页</source>
        <translation>Page 1</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>共140条</source>
        <translation>140 in total</translation>
    </message>
    <message>
        <source>共%1条</source>
        <translation>%1 in total</translation>
    </message>
    <message>
        <source>第%1页</source>
        <translation>Page %1</translation>
    </message>
</context>
<context>
    <name>ParagraphWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>段落</source>
        <translation>Paragraph</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>段落1</source>
        <translation>Paragraph 1</translation>
    </message>
    <message>
        <source>段落2</source>
        <translation>Paragraph 2</translation>
    </message>
    <message>
        <source>段落3</source>
        <translation>Paragraph 3</translation>
    </message>
    <message>
        <source>段落4</source>
        <translation>Paragraph 4</translation>
    </message>
    <message>
        <source>段落5</source>
        <translation>Paragraph 5</translation>
    </message>
    <message>
        <source>段落6</source>
        <translation>Paragraph 6</translation>
    </message>
    <message>
        <source>段落7</source>
        <translation>Paragraph 7</translation>
    </message>
    <message>
        <source>段落8</source>
        <translation>Paragraph 8</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>PickLearning</name>
    <message>
        <source>这次学习的样本未知，学习未撤销</source>
        <translation>The samples of this learning are not known; the learning was not undone</translation>
    </message>
</context>
<context>
    <name>PositionWidget</name>
    <message>
        <source>YALO_POS_Plugin</source>
        <translation>YALO_POS_Plugin</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>请点击输入框或空白处</source>
        <translation>Tap the input box or an empty area</translation>
    </message>
    <message>
        <source>当前位置</source>
        <translation>Current position</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>PrePackWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>预包装</source>
        <translation>Pre-pack</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>称重打印</source>
        <translation>Weight print</translation>
    </message>
    <message>
        <source>定价打印</source>
        <translation>Fixed-price print</translation>
    </message>
    <message>
        <source>商品：</source>
        <translation>Goods:</translation>
    </message>
    <message>
        <source>蓝莓</source>
        <translation>Blueberry</translation>
    </message>
    <message>
        <source>已打印标签数：</source>
        <translation>Labels printed:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>状态：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>等待放置商品</source>
        <translation>Waiting for goods</translation>
    </message>
    <message>
        <source>实际重量(kg)：</source>
        <translation>Actual weight (kg):</translation>
    </message>
    <message>
        <source>0.000</source>
        <translation>0.000</translation>
    </message>
    <message>
        <source>稳重后打印</source>
        <translation>Print when stable</translation>
    </message>
    <message>
        <source>强制秤重归零</source>
        <translation>Force zero</translation>
    </message>
    <message>
        <source>定重打印</source>
        <translation>Fixed-weight print</translation>
    </message>
    <message>
        <source>标准重量(kg)：</source>
        <translation>Standard weight (kg):</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>标准重量(kg)</source>
        <translation>Standard weight (kg)</translation>
    </message>
    <message>
        <source>0.500</source>
        <translation>0.500</translation>
    </message>
    <message>
        <source>误差范围(kg)：</source>
        <translation>Tolerance (kg):</translation>
    </message>
    <message>
        <source>误差范围(kg)</source>
        <translation>Tolerance (kg)</translation>
    </message>
    <message>
        <source>0.020</source>
        <translation>0.020</translation>
    </message>
    <message>
        <source>定价金额(元)：</source>
        <translation>Fixed price (yuan):</translation>
    </message>
    <message>
        <source>定价金额(元)</source>
        <translation>Fixed price (yuan)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>未找到该商品</source>
        <translation>Product not found</translation>
    </message>
    <message>
        <source>未找到该商品的价格组</source>
        <translation>The product&apos;s price group was not found</translation>
    </message>
    <message>
        <source>超重</source>
        <translation>Overweight</translation>
    </message>
    <message>
        <source>不足</source>
        <translation>Too light</translation>
    </message>
    <message>
        <source>等待清空秤盘</source>
        <translation>Waiting for an empty platter</translation>
    </message>
    <message>
        <source>当前重量不符合标准，请核实。</source>
        <translation>The weight does not match the standard; please check.</translation>
    </message>
    <message>
        <source>未选择标签</source>
        <translation>No label chosen</translation>
    </message>
    <message>
        <source>金额不能为空</source>
        <translation>The amount is required</translation>
    </message>
    <message>
        <source>请输入正确的数值</source>
        <translation>Please enter a valid number</translation>
    </message>
    <message>
        <source>标签打印失败</source>
        <translation>Label printing failed</translation>
    </message>
    <message>
        <source>实际重量必须大于等于标准重量</source>
        <comment>fixed-weight check, one line</comment>
        <translation>Actual weight ≥ standard weight</translation>
    </message>
</context>
<context>
    <name>ProductItem</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>添加商品</source>
        <translation>Add goods</translation>
    </message>
    <message>
        <source>蓝莓</source>
        <translation>Blueberry</translation>
    </message>
    <message>
        <source>53463</source>
        <translation>53463</translation>
    </message>
    <message>
        <source>￥9.99/kg</source>
        <translation>￥9.99/kg</translation>
    </message>
    <message>
        <source>￥%1/%2</source>
        <translation>¥%1/%2</translation>
    </message>
</context>
<context>
    <name>ScaleWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>本地时间</source>
        <translation>Local time</translation>
    </message>
    <message>
        <source>秤号：</source>
        <translation>Scale No.:</translation>
    </message>
    <message>
        <source>NULL</source>
        <translation>NULL</translation>
    </message>
    <message>
        <source>传秤时间：</source>
        <translation>Scale transfer:</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>MAX:6/15kg</source>
        <translation>MAX:6/15kg</translation>
    </message>
    <message>
        <source>皮重</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>(kg)</source>
        <translation>(kg)</translation>
    </message>
    <message>
        <source>0.000</source>
        <translation>0.000</translation>
    </message>
    <message>
        <source>毛重</source>
        <translation>Gross</translation>
    </message>
    <message>
        <source>稳定</source>
        <translation>Stable</translation>
    </message>
    <message>
        <source>零位</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>单价</source>
        <translation>Unit price</translation>
    </message>
    <message>
        <source>(元/kg)</source>
        <translation>(yuan/kg)</translation>
    </message>
    <message>
        <source>0.00</source>
        <translation>0.00</translation>
    </message>
    <message>
        <source>总价(元)</source>
        <translation>Total (yuan)</translation>
    </message>
    <message>
        <source>YALO</source>
        <translation>YALO</translation>
    </message>
    <message>
        <source>装载台面上空空如也~
 请放置您要称重的商品，AI智能将帮您快速识别~  </source>
        <translation>The scale is empty~
 Put your goods on it and the AI will recognise them~  </translation>
    </message>
    <message>
        <source>商品数量：</source>
        <translation>Goods:</translation>
    </message>
    <message>
        <source>撤销点选</source>
        <translation>Undo pick</translation>
    </message>
    <message>
        <source>请输入PLU号或者名称首字母</source>
        <translation>Enter a PLU or the name&apos;s initials</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>Q</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>U</source>
        <translation>U</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>O</source>
        <translation>O</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>D</source>
        <translation>D</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>J</source>
        <translation>J</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>暂停识别</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>去皮</source>
        <translation>Tare</translation>
    </message>
    <message>
        <source>走纸</source>
        <translation>Feed</translation>
    </message>
    <message>
        <source>归零</source>
        <translation>Zero</translation>
    </message>
    <message>
        <source>临时改价</source>
        <translation>One-time price</translation>
    </message>
    <message>
        <source>折扣</source>
        <translation>Discount</translation>
    </message>
    <message>
        <source>永久改价</source>
        <translation>Permanent price</translation>
    </message>
    <message>
        <source>预包装</source>
        <translation>Pre-pack</translation>
    </message>
    <message>
        <source>修改总价</source>
        <translation>Change total</translation>
    </message>
    <message>
        <source>重新识别</source>
        <translation>Recognise again</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>正在启动...</source>
        <translation>Starting...</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>改价功能已停用，请在设置中开启改价功能</source>
        <translation>Price changes are off; turn them on in the settings</translation>
    </message>
    <message>
        <source>开启自动取数后，永久改价功能将失效</source>
        <translation>With automatic import on, permanent price changes are overwritten</translation>
    </message>
    <message>
        <source>折扣功能已停用，请在设置中开启折扣功能</source>
        <translation>Discounts are off; turn them on in the settings</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Enter the password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>请选择改价商品</source>
        <translation>Please choose goods to reprice</translation>
    </message>
    <message>
        <source>请选择折扣商品</source>
        <translation>Please choose goods to discount</translation>
    </message>
    <message>
        <source>请选择预包装商品</source>
        <translation>Please choose pre-pack goods</translation>
    </message>
    <message>
        <source>此商品禁止打折</source>
        <translation>No discount on this product</translation>
    </message>
    <message>
        <source>该商品为0元商品是否改价，请选择【确定】或【取消】；点击【确定】后弹出临时改价对话框。</source>
        <translation>This product&apos;s price is 0. Change it? Press [OK] to enter a one-time price, or [Cancel].</translation>
    </message>
    <message>
        <source>标签打印失败</source>
        <translation>Label printing failed</translation>
    </message>
    <message>
        <source>未选择标签</source>
        <translation>No label chosen</translation>
    </message>
    <message>
        <source>元</source>
        <translation>yuan</translation>
    </message>
    <message>
        <source>请点选商品</source>
        <translation>Please pick goods</translation>
    </message>
    <message>
        <source>此商品已下架，如需销售，请在商品管理上架商品。</source>
        <translation>This product is delisted. To sell it, list it again on the Goods page.</translation>
    </message>
    <message>
        <source>当您首次点击【暂停识别】按钮后，本应用软件暂停AI图像自动识别功能。</source>
        <translation>Pressing [Pause] stops automatic recognition.</translation>
    </message>
    <message>
        <source>当您再次点击【暂停识别】按钮后，本应用软件恢复AI图像自动识别功能。</source>
        <translation>Press [Pause] again to resume automatic recognition.</translation>
    </message>
    <message>
        <source>算法未完成初始化</source>
        <translation>Recognition is still starting</translation>
    </message>
    <message>
        <source>摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。</source>
        <translation>The camera caught no picture. Check the camera&apos;s plug, then restart the program.</translation>
    </message>
    <message>
        <source>未识别出来~ 
 请点击重新识别，或使用搜索进行学习~</source>
        <translation>Nothing recognised~ 
 Press Recognise again, or search to teach it~</translation>
    </message>
    <message>
        <source>算法初始化失败</source>
        <translation>Recognition failed to start</translation>
    </message>
    <message>
        <source>获取失败</source>
        <translation>Could not get it</translation>
    </message>
    <message>
        <source>已接收商品数量：</source>
        <translation>Goods received:</translation>
    </message>
    <message>
        <source>电子秤重量读取异常</source>
        <translation>Could not read the scale&apos;s weight</translation>
    </message>
    <message>
        <source>连接秤失败，请检查秤类型、端口、波特率等，
请进入设置进行修改并重启插件</source>
        <translation>Could not connect the scale. Check the scale type, port and baud rate
in the settings, then restart the program</translation>
    </message>
    <message>
        <source>AI模型已更新，正在自动重新学习中，请稍后……
%1%</source>
        <translation>The AI model was updated and is relearning, please wait...
%1%</translation>
    </message>
    <message>
        <source>当前升级的版本为%1, 新版本为%2, 请问确定要升级吗？</source>
        <translation>The current version is %1 and the new version is %2. Update now?</translation>
    </message>
    <message>
        <source>升级程序无法启动</source>
        <translation>The updater could not start</translation>
    </message>
    <message>
        <source>净重</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>商品未达到AI识别重量</source>
        <translation>Below the recognition weight</translation>
    </message>
    <message>
        <source>装载台面上空空如也~
请放置您要称重的商品，AI智能将帮您快速识别~  </source>
        <translation>The scale is empty~
Put your goods on it and the AI will recognise them~  </translation>
    </message>
    <message>
        <source>无效重量</source>
        <translation>Invalid weight</translation>
    </message>
    <message>
        <source>请先把皮重归零</source>
        <translation>Please zero the tare first</translation>
    </message>
    <message>
        <source>请稳重后去皮</source>
        <translation>Tare when the weight is stable</translation>
    </message>
    <message>
        <source>请输入去皮重量(%1)</source>
        <translation>Enter the tare (%1)</translation>
    </message>
    <message>
        <source>提示：当前重量为负数，去皮重量要求大于等于0，皮重和毛重均已归零。</source>
        <translation>Note: the weight is negative; the tare must be 0 or more, so tare and gross were set to zero.</translation>
    </message>
    <message>
        <source>去皮重量超出范围</source>
        <translation>Tare out of range</translation>
    </message>
    <message>
        <source>识别超时</source>
        <translation>Recognition timed out</translation>
    </message>
    <message>
        <source>学习失败：</source>
        <translation>Learning failed: </translation>
    </message>
    <message>
        <source>撤销失败：</source>
        <translation>Undo failed: </translation>
    </message>
    <message>
        <source>传秤失败：商品未能保存</source>
        <translation>Scale transfer failed: the products were not stored</translation>
    </message>
    <message>
        <source>摄像头打开失败：</source>
        <translation>Camera could not be opened: </translation>
    </message>
    <message>
        <source>识别区域设置失败：</source>
        <translation>Recognition area not set: </translation>
    </message>
    <message>
        <source>走纸失败：打印机未连接或拒绝了打印任务</source>
        <translation>Paper feed failed: the printer is not connected or refused the job</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>输入无效</source>
        <translation>Invalid input</translation>
    </message>
</context>
<context>
    <name>SelectCommodity</name>
    <message>
        <source>商品列表</source>
        <translation>Goods</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>请输入名称/编号/助记码</source>
        <translation>Enter name, code or mnemonic</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>SelectProduct</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>添加商品</source>
        <translation>Add goods</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>全选商品</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>清空选择</source>
        <translation>Clear selection</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>新增商品（%1）</source>
        <translation>New products (%1)</translation>
    </message>
    <message>
        <source>请选择商品</source>
        <translation>Please choose goods</translation>
    </message>
    <message>
        <source>确认添加？</source>
        <translation>Add?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>添加失败</source>
        <translation>Add failed</translation>
    </message>
</context>
<context>
    <name>SelectProductItem</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>名称：杨桃</source>
        <translation>Name: Star fruit</translation>
    </message>
    <message>
        <source>编号：123456</source>
        <translation>Code: 123456</translation>
    </message>
    <message>
        <source>价格：10元</source>
        <translation>Price: 10 yuan</translation>
    </message>
    <message>
        <source>无图片</source>
        <translation>No picture</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1元</source>
        <translation>%1 yuan</translation>
    </message>
</context>
<context>
    <name>SettingMenu</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>语音播报</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>焦点定位</source>
        <translation>Focus point</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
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
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>MAX:6/15kg</source>
        <translation>MAX:6/15kg</translation>
    </message>
    <message>
        <source>13位:金额码</source>
        <translation>13 digits: amount</translation>
    </message>
    <message>
        <source>18位:金额码+重量码</source>
        <translation>18 digits: amount + weight</translation>
    </message>
    <message>
        <source>18位:单价码+重量码</source>
        <translation>18 digits: unit price + weight</translation>
    </message>
    <message>
        <source>13位:重量码</source>
        <translation>13 digits: weight</translation>
    </message>
    <message>
        <source>18位:重量码+金额码</source>
        <translation>18 digits: weight + amount</translation>
    </message>
    <message>
        <source>18位:重量码+单价码</source>
        <translation>18 digits: weight + unit price</translation>
    </message>
    <message>
        <source>商品编号（无标识、无校验码）</source>
        <translation>Product code (no flag, no check digit)</translation>
    </message>
    <message>
        <source>0: 自定义</source>
        <translation>0: Custom</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>F：标识符</source>
        <translation>F: flag</translation>
    </message>
    <message>
        <source>W：编号</source>
        <translation>W: code</translation>
    </message>
    <message>
        <source>E：金额</source>
        <translation>E: amount</translation>
    </message>
    <message>
        <source>N：重量/数量</source>
        <translation>N: weight/count</translation>
    </message>
    <message>
        <source>P：单价</source>
        <translation>P: unit price</translation>
    </message>
    <message>
        <source>U：PLU</source>
        <translation>U: PLU</translation>
    </message>
    <message>
        <source>C：校验位</source>
        <translation>C: check</translation>
    </message>
    <message>
        <source>计件:</source>
        <translation>Piece:</translation>
    </message>
    <message>
        <source>计件标识</source>
        <translation>Piece flag</translation>
    </message>
    <message>
        <source>称重：</source>
        <translation>Weighed:</translation>
    </message>
    <message>
        <source>称重标识</source>
        <translation>Weighing flag</translation>
    </message>
    <message>
        <source>1位</source>
        <translation>1 digit</translation>
    </message>
    <message>
        <source>2位</source>
        <translation>2 digits</translation>
    </message>
    <message>
        <source>3位</source>
        <translation>3 digits</translation>
    </message>
    <message>
        <source>4位</source>
        <translation>4 digits</translation>
    </message>
    <message>
        <source>5位</source>
        <translation>5 digits</translation>
    </message>
    <message>
        <source>6位</source>
        <translation>6 digits</translation>
    </message>
    <message>
        <source>7位</source>
        <translation>7 digits</translation>
    </message>
    <message>
        <source>8位</source>
        <translation>8 digits</translation>
    </message>
    <message>
        <source>9位</source>
        <translation>9 digits</translation>
    </message>
    <message>
        <source>10位</source>
        <translation>10 digits</translation>
    </message>
    <message>
        <source>11位</source>
        <translation>11 digits</translation>
    </message>
    <message>
        <source>称重:</source>
        <translation>Weighed:</translation>
    </message>
    <message>
        <source>前缀</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>长度：1</source>
        <translation>Length: 1</translation>
    </message>
    <message>
        <source>长度：2</source>
        <translation>Length: 2</translation>
    </message>
    <message>
        <source>长度：3</source>
        <translation>Length: 3</translation>
    </message>
    <message>
        <source>长度：4</source>
        <translation>Length: 4</translation>
    </message>
    <message>
        <source>长度：5</source>
        <translation>Length: 5</translation>
    </message>
    <message>
        <source>长度：6</source>
        <translation>Length: 6</translation>
    </message>
    <message>
        <source>长度：7</source>
        <translation>Length: 7</translation>
    </message>
    <message>
        <source>长度：8</source>
        <translation>Length: 8</translation>
    </message>
    <message>
        <source>长度：9</source>
        <translation>Length: 9</translation>
    </message>
    <message>
        <source>长度：10</source>
        <translation>Length: 10</translation>
    </message>
    <message>
        <source>长度：11</source>
        <translation>Length: 11</translation>
    </message>
    <message>
        <source>长度：12</source>
        <translation>Length: 12</translation>
    </message>
    <message>
        <source>长度：13</source>
        <translation>Length: 13</translation>
    </message>
    <message>
        <source>长度：14</source>
        <translation>Length: 14</translation>
    </message>
    <message>
        <source>长度：15</source>
        <translation>Length: 15</translation>
    </message>
    <message>
        <source>长度：16</source>
        <translation>Length: 16</translation>
    </message>
    <message>
        <source>长度：17</source>
        <translation>Length: 17</translation>
    </message>
    <message>
        <source>长度：18</source>
        <translation>Length: 18</translation>
    </message>
    <message>
        <source>说明：请点击数字编辑或选择内容和位数样式，小数点不出现在条码中。</source>
        <translation>Tap a number to edit, or choose the content and the digits; the decimal point does not appear in the barcode.</translation>
    </message>
    <message>
        <source>秤号</source>
        <translation>Scale No.</translation>
    </message>
    <message>
        <source>自定义名称：</source>
        <translation>Custom title:</translation>
    </message>
    <message>
        <source>最大长度为30</source>
        <translation>At most 30 characters</translation>
    </message>
    <message>
        <source>自定义LOGO：</source>
        <translation>Custom logo:</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>中文（简体）</source>
        <translation>中文（简体）</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>提示：开启后，进入设置界面需要输入密码(7359)。</source>
        <translation>Note: when on, opening the settings asks for the password (7359).</translation>
    </message>
    <message>
        <source>开机自启动：</source>
        <translation>Start with the system:</translation>
    </message>
    <message>
        <source>秤接口设置</source>
        <translation>Scale interface</translation>
    </message>
    <message>
        <source>秤类型：</source>
        <translation>Scale type:</translation>
    </message>
    <message>
        <source>端口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud rate:</translation>
    </message>
    <message>
        <source>取重测试：</source>
        <translation>Scale test:</translation>
    </message>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>更新秤协议和传秤协议</source>
        <translation>Update scale and transfer protocols</translation>
    </message>
    <message>
        <source>当前重量：</source>
        <translation>Weight:</translation>
    </message>
    <message>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>双取重虚拟端口</source>
        <translation>Virtual port pair</translation>
    </message>
    <message>
        <source>创建双取重虚拟端口</source>
        <translation>Create virtual port pair</translation>
    </message>
    <message>
        <source>收银软件连接电子秤请连接端口：</source>
        <translation>POS software connects the scale on port:</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>金额设置</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>小数点位数：</source>
        <translation>Decimals:</translation>
    </message>
    <message>
        <source>四舍五入</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>强舍</source>
        <translation>Round down</translation>
    </message>
    <message>
        <source>强入</source>
        <translation>Round up</translation>
    </message>
    <message>
        <source>不圆整</source>
        <translation>No rounding</translation>
    </message>
    <message>
        <source>预设皮重</source>
        <translation>Preset tare</translation>
    </message>
    <message>
        <source>皮重(g)：</source>
        <translation>Tare (g):</translation>
    </message>
    <message>
        <source>传秤设置</source>
        <translation>Scale transfer</translation>
    </message>
    <message>
        <source>传秤单位：</source>
        <translation>Transfer unit:</translation>
    </message>
    <message>
        <source>固定单位</source>
        <translation>Fixed unit</translation>
    </message>
    <message>
        <source>强制单位</source>
        <translation>Forced unit</translation>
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
        <source>协议：</source>
        <translation>Protocol:</translation>
    </message>
    <message>
        <source>适配：</source>
        <translation>Fit:</translation>
    </message>
    <message>
        <source>界面小数点位数</source>
        <translation>Decimals shown</translation>
    </message>
    <message>
        <source>重量：</source>
        <translation>Weight:</translation>
    </message>
    <message>
        <source>重量显示单位</source>
        <translation>Weight display unit</translation>
    </message>
    <message>
        <source>kg</source>
        <translation>kg</translation>
    </message>
    <message>
        <source>磅</source>
        <translation>lb</translation>
    </message>
    <message>
        <source>500g</source>
        <translation>500g</translation>
    </message>
    <message>
        <source>100g</source>
        <translation>100g</translation>
    </message>
    <message>
        <source>克</source>
        <translation>g</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>皮重输入单位</source>
        <translation>Tare input unit</translation>
    </message>
    <message>
        <source>最大秤量</source>
        <translation>Capacity</translation>
    </message>
    <message>
        <source>最大秤量：</source>
        <translation>Capacity:</translation>
    </message>
    <message>
        <source>其他设置</source>
        <translation>Other settings</translation>
    </message>
    <message>
        <source>语音播报：</source>
        <translation>Voice announcements:</translation>
    </message>
    <message>
        <source>品名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>品名和重量</source>
        <translation>Name and weight</translation>
    </message>
    <message>
        <source>品名和单价</source>
        <translation>Name and unit price</translation>
    </message>
    <message>
        <source>品名和总价</source>
        <translation>Name and total</translation>
    </message>
    <message>
        <source>提示音</source>
        <translation>Beep</translation>
    </message>
    <message>
        <source>品名、单价、总价和重量</source>
        <translation>Name, unit price, total and weight</translation>
    </message>
    <message>
        <source>稳重后点击商品：</source>
        <translation>Pick only when stable:</translation>
    </message>
    <message>
        <source>开启</source>
        <translation>On</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>商品精准搜索：</source>
        <translation>Exact product search:</translation>
    </message>
    <message>
        <source>允许折扣：</source>
        <translation>Allow discount:</translation>
    </message>
    <message>
        <source>允许改价：</source>
        <translation>Allow price change:</translation>
    </message>
    <message>
        <source>显示商品展示图片：</source>
        <translation>Show product pictures:</translation>
    </message>
    <message>
        <source>自动拍摄商品图片：</source>
        <translation>Take product pictures automatically:</translation>
    </message>
    <message>
        <source>0元商品改价：</source>
        <translation>Zero-price change:</translation>
    </message>
    <message>
        <source>0元商品改价提示：</source>
        <translation>Zero-price prompt:</translation>
    </message>
    <message>
        <source>商品目录：</source>
        <translation>Catalogue:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>清空数据</source>
        <translation>Clear data</translation>
    </message>
    <message>
        <source>过滤关键字</source>
        <translation>Filter keywords</translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>默认改价商品</source>
        <translation>Default price-change goods</translation>
    </message>
    <message>
        <source>一价多品</source>
        <translation>One price, many goods</translation>
    </message>
    <message>
        <source>POS自动取数设置</source>
        <translation>Preset POS import</translation>
    </message>
    <message>
        <source>POS手动取数设置</source>
        <translation>Manual POS import</translation>
    </message>
    <message>
        <source>读取设置</source>
        <translation>Read settings</translation>
    </message>
    <message>
        <source>数据库类型: </source>
        <translation>Database type: </translation>
    </message>
    <message>
        <source>数据库地址: </source>
        <translation>Database address: </translation>
    </message>
    <message>
        <source>账号:</source>
        <translation>User:</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>高级设置</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>SQL 指令:</source>
        <translation>SQL statement:</translation>
    </message>
    <message>
        <source>数据库名称:</source>
        <translation>Database name:</translation>
    </message>
    <message>
        <source>取数方式:</source>
        <translation>Import method:</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>自定义频率:</source>
        <translation>Custom interval:</translation>
    </message>
    <message>
        <source>启动时</source>
        <translation>At start</translation>
    </message>
    <message>
        <source>每1分钟</source>
        <translation>Every minute</translation>
    </message>
    <message>
        <source>每2分钟</source>
        <translation>Every 2 minutes</translation>
    </message>
    <message>
        <source>每3分钟</source>
        <translation>Every 3 minutes</translation>
    </message>
    <message>
        <source>每4分钟</source>
        <translation>Every 4 minutes</translation>
    </message>
    <message>
        <source>每5分钟</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>每10分钟</source>
        <translation>Every 10 minutes</translation>
    </message>
    <message>
        <source>每30分钟</source>
        <translation>Every 30 minutes</translation>
    </message>
    <message>
        <source>每1小时</source>
        <translation>Every hour</translation>
    </message>
    <message>
        <source>每2小时</source>
        <translation>Every 2 hours</translation>
    </message>
    <message>
        <source>每3小时</source>
        <translation>Every 3 hours</translation>
    </message>
    <message>
        <source>每6小时</source>
        <translation>Every 6 hours</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>选择模板</source>
        <translation>Choose template</translation>
    </message>
    <message>
        <source>更新模板</source>
        <translation>Update templates</translation>
    </message>
    <message>
        <source>立刻获取商品信息</source>
        <translation>Import goods now</translation>
    </message>
    <message>
        <source>取数方式：</source>
        <translation>Import method:</translation>
    </message>
    <message>
        <source>摄像头：</source>
        <translation>Camera:</translation>
    </message>
    <message>
        <source>端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>识别延时(毫秒)：</source>
        <translation>Recognition delay (ms):</translation>
    </message>
    <message>
        <source>最小识别重量(g)：</source>
        <translation>Min. recognition weight (g):</translation>
    </message>
    <message>
        <source>最小识别重量(g)</source>
        <translation>Min. recognition weight (g)</translation>
    </message>
    <message>
        <source>学习模式：</source>
        <translation>Learning mode:</translation>
    </message>
    <message>
        <source>识别+学习</source>
        <translation>Recognise + learn</translation>
    </message>
    <message>
        <source>只识别不学习</source>
        <translation>Recognise only</translation>
    </message>
    <message>
        <source>识别模式：</source>
        <translation>Recognition mode:</translation>
    </message>
    <message>
        <source>默认模式</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>前3模式</source>
        <translation>Top 3</translation>
    </message>
    <message>
        <source>前5模式</source>
        <translation>Top 5</translation>
    </message>
    <message>
        <source>前10模式</source>
        <translation>Top 10</translation>
    </message>
    <message>
        <source>局域网AI数据自动同步：</source>
        <translation>Sync AI data on the LAN:</translation>
    </message>
    <message>
        <source>归零后识别：</source>
        <translation>Recognise after zero:</translation>
    </message>
    <message>
        <source>批量学习：</source>
        <translation>Batch learning:</translation>
    </message>
    <message>
        <source>开始批量学习</source>
        <translation>Start batch learning</translation>
    </message>
    <message>
        <source>自动预学习：</source>
        <translation>Automatic pre-learning:</translation>
    </message>
    <message>
        <source>精确匹配</source>
        <translation>Exact match</translation>
    </message>
    <message>
        <source>模糊匹配</source>
        <translation>Partial match</translation>
    </message>
    <message>
        <source>手动预学习</source>
        <translation>Pre-learn now</translation>
    </message>
    <message>
        <source>AI数据管理</source>
        <translation>AI data</translation>
    </message>
    <message>
        <source>快速学习模式</source>
        <translation>Fast learning mode</translation>
    </message>
    <message>
        <source>AI不学习商品</source>
        <translation>Goods not learned</translation>
    </message>
    <message>
        <source>清空学习数据</source>
        <translation>Clear learned data</translation>
    </message>
    <message>
        <source>AI数据同步功能</source>
        <translation>AI data sync</translation>
    </message>
    <message>
        <source>数据同步</source>
        <translation>Data sync</translation>
    </message>
    <message>
        <source>导出AI数据</source>
        <translation>Export AI data</translation>
    </message>
    <message>
        <source>导入AI数据</source>
        <translation>Import AI data</translation>
    </message>
    <message>
        <source>上传到云端</source>
        <translation>Upload to cloud</translation>
    </message>
    <message>
        <source>从云端下载</source>
        <translation>Download from cloud</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>模型升级</source>
        <translation>Model update</translation>
    </message>
    <message>
        <source>从本地更新AI模型</source>
        <translation>Update AI model from file</translation>
    </message>
    <message>
        <source>裁剪设置</source>
        <translation>Crop area</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>取重</source>
        <translation>Weighing</translation>
    </message>
    <message>
        <source>条码设置</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>识别设置</source>
        <translation>Recognition</translation>
    </message>
    <message>
        <source>商品获取</source>
        <translation>Goods source</translation>
    </message>
    <message>
        <source>取重设置</source>
        <translation>Scale connection</translation>
    </message>
    <message>
        <source>串口号：</source>
        <translation>Serial port:</translation>
    </message>
    <message>
        <source>自动连接秤</source>
        <translation>Find the scale</translation>
    </message>
    <message>
        <source>注意事项：
请根据自身使用的秤体铭牌上标注的秤型号，在“秤类型”上选择对应的秤品牌；“波特率”基本都为9600；您如果不知道“串口号”（COM口），请咨询设备供应商或经销服务商。</source>
        <translation>Notes:
Choose the scale brand in &quot;Scale type&quot; from the model on the scale&apos;s rating plate. The &quot;Baud rate&quot; is almost always 9600. If you don&apos;t know the &quot;Serial port&quot; (COM port), ask your equipment supplier or dealer.</translation>
    </message>
    <message>
        <source>注意事项：
条码规则设置需要根据收银系统所设置的条码规则设置所对应的条码规则；收银系统最常用的13位条码为“13位金额码”；最常用的18位条码为“18位金额+重量码”。使用最多的称重标识为：22（需根据收银软件所设置的标识进行设置）。</source>
        <translation>Notes:
Set the barcode pattern to match the rule set in your POS system. The most common 13-digit barcode is &quot;13 digits: amount&quot;; the most common 18-digit one is &quot;18 digits: amount + weight&quot;. The most used weighing flag is 22 (set it to the flag your POS software uses).</translation>
    </message>
    <message>
        <source>金额示例</source>
        <translation>Amount example</translation>
    </message>
    <message>
        <source>实际金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>输出金额</source>
        <translation>Output amount</translation>
    </message>
    <message>
        <source>焦点定位</source>
        <translation>Focus point</translation>
    </message>
    <message>
        <source>注意事项：
标签条码大多数收银系统支持的常用模式为：“键盘输出”；焦点定位一般选择收银软件输入框或者软件无响应区域（空白处）；若输入框被系统任务栏遮挡，可在基本设置中设置隐藏任务栏。</source>
        <translation>Notes:
Most POS systems accept &quot;Keyboard output&quot;. For the focus point, choose the POS input box or an empty area of its window; if the task bar covers the input box, hide the task bar on the System page.</translation>
    </message>
    <message>
        <source>商品获取单位</source>
        <translation>Unit of imported goods</translation>
    </message>
    <message>
        <source>商品获取方式一：传秤（支持以下传秤协议）</source>
        <translation>Source 1: scale transfer (these protocols)</translation>
    </message>
    <message>
        <source>传秤注意事项：
大华传秤协议默认端口：4001；顶尖传秤协议默认端口5001；托利多传秤端口3001；容大传秤端口5001。
请回到收银软件，选择对应的协议进行传秤。</source>
        <translation>Scale transfer notes:
Dahua protocol default port: 4001; Aclas protocol default port 5001; Toledo port 3001; Rongda port 5001.
Go back to the POS software and choose the matching protocol to transfer goods.</translation>
    </message>
    <message>
        <source>商品获取方式二：数据库拉取</source>
        <translation>Source 2: POS database import</translation>
    </message>
    <message>
        <source>开启自动取数后，永久改价功能将失效</source>
        <translation>With automatic import on, permanent price changes are overwritten</translation>
    </message>
    <message>
        <source>同步</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>取数注意事项：
如需使用取数功能的用户，可点击“更新取数模版”；查询是否有当前收银软件类型的取数模版；若没有可自行填写数据库SQL取数语句或联系AI官方客服制作取数模版。</source>
        <translation>Import notes:
To import goods from the POS database, click &quot;Update presets&quot; and look for a preset for your POS software; if there is none, write the SQL statement yourself or ask your service provider for a preset.</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>清除设置进度</source>
        <translation>Clear guide progress</translation>
    </message>
    <message>
        <source>打印机设置</source>
        <translation>Printer</translation>
    </message>
    <message>
        <source>打印机：</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>打印速度：</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>打印机类型：</source>
        <translation>Printer type:</translation>
    </message>
    <message>
        <source>指令模式：</source>
        <translation>Command mode:</translation>
    </message>
    <message>
        <source>打印浓度：</source>
        <translation>Darkness:</translation>
    </message>
    <message>
        <source>标签设置</source>
        <translation>Labels</translation>
    </message>
    <message>
        <source>单品标签</source>
        <translation>Item label</translation>
    </message>
    <message>
        <source>定价标签</source>
        <translation>Fixed-price label</translation>
    </message>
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
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>段落编辑</source>
        <translation>Edit paragraph</translation>
    </message>
    <message>
        <source>清空标签</source>
        <translation>Clear labels</translation>
    </message>
    <message>
        <source>摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。</source>
        <translation>The camera caught no picture. Check the camera&apos;s plug, then restart the program.</translation>
    </message>
    <message>
        <source>摄像头被其他应用程序占用</source>
        <translation>The camera is used by another program</translation>
    </message>
    <message>
        <source>已接收商品数量：</source>
        <translation>Goods received:</translation>
    </message>
    <message>
        <source>权限不足，拒绝访问</source>
        <translation>Access denied</translation>
    </message>
    <message>
        <source>秤连接成功</source>
        <translation>Scale connected</translation>
    </message>
    <message>
        <source>秤连接失败</source>
        <translation>Scale connection failed</translation>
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
    <message>
        <source>端口号范围0~65535</source>
        <translation>Port: 0 to 65535</translation>
    </message>
    <message>
        <source>最小识别重量范围0~%1g</source>
        <translation>Min. recognition weight: 0 to %1 g</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>更新失败</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>预学习中</source>
        <translation>Pre-learning</translation>
    </message>
    <message>
        <source>Select folder</source>
        <translation>Select folder</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>正在学习</source>
        <translation>Learning</translation>
    </message>
    <message>
        <source>AI模型不需要升级</source>
        <translation>The AI model is up to date</translation>
    </message>
    <message>
        <source>算法未完成初始化</source>
        <translation>Recognition is still starting</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>更新成功</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>选择导出目录</source>
        <translation>Choose the export folder</translation>
    </message>
    <message>
        <source>导出成功</source>
        <translation>Exported</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>选择导入文件</source>
        <translation>Choose the file to import</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>已学习</source>
        <translation>Learned</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>解压失败</source>
        <translation>Could not unpack</translation>
    </message>
    <message>
        <source>版本不一致</source>
        <translation>Versions differ</translation>
    </message>
    <message>
        <source>确定要删除吗？是否继续？</source>
        <translation>Delete? Continue?</translation>
    </message>
    <message>
        <source>删除成功</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>测试中</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>请选择模板</source>
        <translation>Please choose a template</translation>
    </message>
    <message>
        <source>请保存设置</source>
        <translation>Please save the settings</translation>
    </message>
    <message>
        <source>确定要手动同步吗？</source>
        <translation>Sync now?</translation>
    </message>
    <message>
        <source>取数中</source>
        <translation>Importing</translation>
    </message>
    <message>
        <source>取数失败</source>
        <translation>Import failed</translation>
    </message>
    <message>
        <source>更新模板失败</source>
        <translation>Could not update the templates</translation>
    </message>
    <message>
        <source>请先完成前面的设置项目</source>
        <translation>Please finish the earlier steps first</translation>
    </message>
    <message>
        <source>确认清空设置进度？</source>
        <translation>Clear the guide&apos;s progress?</translation>
    </message>
    <message>
        <source>本机IP地址：</source>
        <translation>This device&apos;s IP address:</translation>
    </message>
    <message>
        <source>请手动连接秤。</source>
        <translation>Please connect the scale by hand.</translation>
    </message>
    <message>
        <source>正在自动连接秤</source>
        <translation>Looking for the scale</translation>
    </message>
    <message>
        <source>自动连接秤成功</source>
        <translation>Scale found</translation>
    </message>
    <message>
        <source>自动连接秤失败，请手动连接秤</source>
        <translation>No scale found; please connect the scale by hand</translation>
    </message>
    <message>
        <source>删除失败</source>
        <translation>Delete failed</translation>
    </message>
    <message>
        <source>确定清空商品数据吗?是否继续?</source>
        <translation>Clear all goods? Continue?</translation>
    </message>
    <message>
        <source>请开启0元商品改价</source>
        <translation>Please turn on zero-price changes</translation>
    </message>
    <message>
        <source>已关联商品，无法删除</source>
        <translation>Goods still use it; cannot delete</translation>
    </message>
    <message>
        <source>当前已经是最新版本!</source>
        <translation>This is the latest version!</translation>
    </message>
    <message>
        <source>当前升级的版本为%1, 新版本为%2, 请问确定要升级吗？</source>
        <translation>The current version is %1 and the new version is %2. Update now?</translation>
    </message>
    <message>
        <source>升级程序不可用</source>
        <translation>The updater is not available</translation>
    </message>
    <message>
        <source>没有可恢复的备份文件</source>
        <translation>No backup to restore</translation>
    </message>
    <message>
        <source>确认恢复备份：%1？</source>
        <translation>Restore backup %1?</translation>
    </message>
    <message>
        <source>开启开机自启动失败</source>
        <translation>Could not turn on start with the system</translation>
    </message>
    <message>
        <source>关闭开机自启动失败</source>
        <translation>Could not turn off start with the system</translation>
    </message>
    <message>
        <source>选择Logo</source>
        <translation>Choose logo</translation>
    </message>
    <message>
        <source>图片加载失败</source>
        <translation>Could not load the picture</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>恢复默认成功</source>
        <translation>Defaults restored</translation>
    </message>
    <message>
        <source>卸载双取重虚拟端口</source>
        <translation>Remove virtual port pair</translation>
    </message>
    <message>
        <source>MAX:%1</source>
        <translation>MAX:%1</translation>
    </message>
    <message>
        <source>预设皮重范围0~%1g</source>
        <translation>Preset tare: 0 to %1 g</translation>
    </message>
    <message>
        <source>双取重虚拟端口创建工具丢失</source>
        <translation>The virtual port tool (socat) is missing</translation>
    </message>
    <message>
        <source>是否创建双取重虚拟端口。</source>
        <translation>Create the virtual port pair?</translation>
    </message>
    <message>
        <source>是否卸载双取重虚拟端口。</source>
        <translation>Remove the virtual port pair?</translation>
    </message>
    <message>
        <source>正在卸载双取重虚拟端口</source>
        <translation>Removing the virtual port pair</translation>
    </message>
    <message>
        <source>双取重虚拟端口创建失败</source>
        <translation>Could not create the virtual port pair</translation>
    </message>
    <message>
        <source>正在创建双取重虚拟端口</source>
        <translation>Creating the virtual port pair</translation>
    </message>
    <message>
        <source>双取重虚拟端口创建成功</source>
        <translation>Virtual port pair created</translation>
    </message>
    <message>
        <source>双取重虚拟端口卸载失败，请您关闭杀毒软件或管家软件后再尝试卸载，如果仍然无法卸载，请联系技术人员。</source>
        <translation>Could not remove the virtual port pair. Close any security software and try again; if it still fails, contact your technician.</translation>
    </message>
    <message>
        <source>双取重虚拟端口卸载成功</source>
        <translation>Virtual port pair removed</translation>
    </message>
    <message>
        <source>确认更新？</source>
        <translation>Update?</translation>
    </message>
    <message>
        <source>未配置云端地址，无法更新。</source>
        <translation>No cloud address is configured; cannot update.</translation>
    </message>
    <message>
        <source>传秤协议下载失败。</source>
        <translation>Could not download the transfer protocol.</translation>
    </message>
    <message>
        <source>秤通信协议下载失败。</source>
        <translation>Could not download the scale protocol.</translation>
    </message>
    <message>
        <source>秤通信协议与传秤协议更新失败。</source>
        <translation>Could not update the scale and transfer protocols.</translation>
    </message>
    <message>
        <source>秤通信协议与传秤协议更新完成，是否立即重启软件？</source>
        <translation>Scale and transfer protocols updated. Restart the program now?</translation>
    </message>
    <message>
        <source>关闭</source>
        <comment>switch state</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>kg</source>
        <comment>guide: imported units as they are</comment>
        <translation>Units as imported</translation>
    </message>
    <message>
        <source>公斤</source>
        <comment>guide: every weight in kg</comment>
        <translation>All in kg</translation>
    </message>
    <message>
        <source>斤</source>
        <comment>guide: every weight in jin</comment>
        <translation>All in jin</translation>
    </message>
    <message>
        <source>未配置更新公钥，无法更新。</source>
        <translation>No update signing key is configured; cannot update.</translation>
    </message>
    <message>
        <source>请选择数据库类型</source>
        <translation>Please choose a database type.</translation>
    </message>
    <message>
        <source>%1（未连接）</source>
        <translation>%1 (not connected)</translation>
    </message>
    <message>
        <source>摄像头打开失败：</source>
        <translation>Camera could not be opened: </translation>
    </message>
    <message>
        <source>批量学习失败：</source>
        <translation>Batch learning failed: </translation>
    </message>
    <message>
        <source>更新失败：</source>
        <translation>Update failed: </translation>
    </message>
    <message>
        <source>删除失败：</source>
        <translation>Delete failed: </translation>
    </message>
    <message>
        <source>网络错误，标签模板更新失败</source>
        <translation>Network error, updating label templates failed</translation>
    </message>
    <message>
        <source>门店信息保存失败：</source>
        <translation>Failed to save store information: </translation>
    </message>
    <message>
        <source>传秤设置失败：</source>
        <translation>Failed to apply the scale transfer setting: </translation>
    </message>
    <message>
        <source>传秤失败：商品未能保存</source>
        <translation>Scale transfer failed: the products were not stored</translation>
    </message>
    <message>
        <source>无法检查更新：未配置更新来源</source>
        <translation>Cannot check for updates: no update source is set</translation>
    </message>
    <message>
        <source>局域网AI数据自动同步设置失败：</source>
        <translation>LAN sync of AI data not switched: </translation>
    </message>
    <message>
        <source>摄像头搜索失败：</source>
        <translation>Camera search failed: </translation>
    </message>
    <message>
        <source>未找到摄像头</source>
        <translation>No camera found</translation>
    </message>
</context>
<context>
    <name>ShowPictures</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>商品展示图片</source>
        <translation>Product pictures</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>本地更新</source>
        <translation>Update from file</translation>
    </message>
</context>
<context>
    <name>ShowSetting</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>显示列数:</source>
        <translation>Columns:</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
    </message>
    <message>
        <source>商品名字号:</source>
        <translation>Name font size:</translation>
    </message>
    <message>
        <source>总价字号:</source>
        <translation>Total font size:</translation>
    </message>
    <message>
        <source>编号和单价字号:</source>
        <translation>Code and price font size:</translation>
    </message>
    <message>
        <source>商品排序:</source>
        <translation>Order goods by:</translation>
    </message>
    <message>
        <source>商品编号升序</source>
        <translation>Code ascending</translation>
    </message>
    <message>
        <source>商品编号降序</source>
        <translation>Code descending</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>商品名字号不能小于18</source>
        <translation>Name font size must be at least 18</translation>
    </message>
    <message>
        <source>显示列数范围：1~%1</source>
        <translation>Columns: 1 to %1</translation>
    </message>
    <message>
        <source>显示列数范围：1~6</source>
        <translation>Columns: 1 to 6</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>SoftKey</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>请输入PLU号或者名称首字母</source>
        <translation>Enter a PLU or the name&apos;s initials</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>暂停识别</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>重新识别</source>
        <translation>Recognise again</translation>
    </message>
    <message>
        <source>Q</source>
        <translation>Q</translation>
    </message>
    <message>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <source>T</source>
        <translation>T</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>U</source>
        <translation>U</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I</translation>
    </message>
    <message>
        <source>O</source>
        <translation>O</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>D</source>
        <translation>D</translation>
    </message>
    <message>
        <source>F</source>
        <translation>F</translation>
    </message>
    <message>
        <source>G</source>
        <translation>G</translation>
    </message>
    <message>
        <source>H</source>
        <translation>H</translation>
    </message>
    <message>
        <source>J</source>
        <translation>J</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>L</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>00</source>
        <translation>00</translation>
    </message>
    <message>
        <source>.</source>
        <translation>.</translation>
    </message>
</context>
<context>
    <name>StoresInformation</name>
    <message>
        <source>门店信息</source>
        <translation>Store information</translation>
    </message>
    <message>
        <source>门店名称：</source>
        <translation>Store name:</translation>
    </message>
    <message>
        <source>请输入</source>
        <translation>Please enter</translation>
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
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SyncDevice</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
</context>
<context>
    <name>SyncList</name>
    <message>
        <source>设备列表</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>配置信息</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>(详情)</source>
        <translation>(details)</translation>
    </message>
    <message>
        <source>识别数据</source>
        <translation>Recognition data</translation>
    </message>
    <message>
        <source>覆盖商品</source>
        <translation>Overwrite goods</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>同步</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>同步未完成</source>
        <translation>Sync not finished</translation>
    </message>
    <message>
        <source>未选择设备</source>
        <translation>No device chosen</translation>
    </message>
    <message>
        <source>配置信息详情</source>
        <translation>Configuration details</translation>
    </message>
    <message>
        <source>本机未设置同步密钥</source>
        <translation>No sync key set on this device</translation>
    </message>
    <message>
        <source>同步密钥</source>
        <translation>Sync key</translation>
    </message>
    <message>
        <source>生成密钥</source>
        <translation>Make key</translation>
    </message>
    <message>
        <source>保存密钥</source>
        <translation>Save key</translation>
    </message>
    <message>
        <source>本机已设置同步密钥</source>
        <translation>This device has a sync key</translation>
    </message>
    <message>
        <source>同步密钥至少需要%1个字符</source>
        <translation>The sync key needs at least %1 characters</translation>
    </message>
    <message>
        <source>同步密钥保存失败</source>
        <translation>The sync key could not be saved</translation>
    </message>
    <message>
        <source>同步密钥已保存</source>
        <translation>Sync key saved</translation>
    </message>
    <message>
        <source>未设置同步密钥，无法同步</source>
        <translation>No sync key set: nothing can be synced</translation>
    </message>
    <message>
        <source>基本设置、称重设置、商品管理以及AI设置的设置项，除了各设备自己的秤号、运行模式、设置密码、秤的类型和串口以及摄像头。</source>
        <translation>The settings of the basic, weighing, goods and AI pages, except what belongs to each device: its scale number, mode, settings password, scale type and port, and camera.</translation>
    </message>
    <message>
        <source>请选择同步内容</source>
        <translation>Choose what to sync</translation>
    </message>
    <message>
        <source>同步密钥与本机不同，请在该设备上保存本机的同步密钥</source>
        <translation>It holds another sync key: save this device&apos;s sync key on it</translation>
    </message>
    <message>
        <source>搜索请求未能发出：%1</source>
        <translation>The search could not be sent: %1</translation>
    </message>
    <message>
        <source>%1-%2未列入：%3</source>
        <translation>%1-%2 not listed: %3</translation>
    </message>
    <message>
        <source>%1分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1小时%2分钟</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1天</source>
        <translation>%1 days</translation>
    </message>
    <message>
        <source>设备时钟比本机快约%1（最多可差%2分钟），请校准时间</source>
        <translation>its clock is about %1 ahead of this device&apos;s (at most %2 min allowed): set its time</translation>
    </message>
    <message>
        <source>设备时钟比本机慢约%1（最多可差%2分钟），请校准时间</source>
        <translation>its clock is about %1 behind this device&apos;s (at most %2 min allowed): set its time</translation>
    </message>
</context>
<context>
    <name>SyncRun</name>
    <message>
        <source>未应用：%1</source>
        <translation>Not applied: %1</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>识别数据</source>
        <translation>Recognition data</translation>
    </message>
    <message>
        <source>设备未应答</source>
        <translation>The device did not answer</translation>
    </message>
    <message>
        <source>商品</source>
        <translation>Goods</translation>
    </message>
    <message>
        <source>价格组</source>
        <translation>Price groups</translation>
    </message>
    <message>
        <source>标志图片</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>配置信息</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>传输不完整</source>
        <translation>the transfer was incomplete</translation>
    </message>
    <message>
        <source>文件被拒绝：列、编码或内容不符</source>
        <translation>file refused: columns, encoding or content do not match</translation>
    </message>
    <message>
        <source>无法写入暂存文件</source>
        <translation>the staging file could not be written</translation>
    </message>
    <message>
        <source>压缩包内容不允许</source>
        <translation>the archive holds what it may not</translation>
    </message>
    <message>
        <source>另一台设备的传输正在进行</source>
        <translation>another device&apos;s transfer was under way</translation>
    </message>
    <message>
        <source>无法保存</source>
        <translation>could not be saved</translation>
    </message>
    <message>
        <source>商品未应用</source>
        <translation>the goods were not applied</translation>
    </message>
    <message>
        <source>被拒绝</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>设备未收到</source>
        <translation>not received by the device</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>已应用：%1</source>
        <translation>Applied: %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>%1同步完成</source>
        <translation>Sync to %1 finished</translation>
    </message>
    <message>
        <source>%1同步失败：%2</source>
        <translation>Sync to %1 failed: %2</translation>
    </message>
    <message>
        <source>设备缺少其标签模板，已改用默认标签</source>
        <translation>the device lacks their label template; the default label is used</translation>
    </message>
    <message>
        <source>%1：识别数据（%2）</source>
        <translation>%1: recognition data (%2)</translation>
    </message>
    <message>
        <source>已应用</source>
        <translation>Applied</translation>
    </message>
    <message>
        <source>商品所属的价格组未收到，商品和价格组均保持原样</source>
        <translation>the price groups the goods belong to did not arrive; goods and price groups were left as they were</translation>
    </message>
    <message>
        <source>先前收到的识别数据仍在等待识别服务结束</source>
        <translation>recognition data received earlier is still waiting for the recognition service to end</translation>
    </message>
    <message>
        <source>标志图片未收到，原标志保持不变</source>
        <translation>the logo picture did not arrive; the logo was left as it was</translation>
    </message>
    <message>
        <source>有价格组的价格无效，商品和价格组均保持原样：请在本机为该价格组设置正确的价格</source>
        <translation>a price group has an invalid price; the products and price groups were left as they were: give that price group a valid price on this device</translation>
    </message>
    <message>
        <source>本机导出失败</source>
        <translation>could not be exported on this device</translation>
    </message>
    <message>
        <source>该设备不接受本机同步</source>
        <translation>this device does not accept a sync from here</translation>
    </message>
    <message>
        <source>本机未设置同步密钥</source>
        <translation>No sync key set on this device</translation>
    </message>
    <message>
        <source>本机发送失败：数据过大</source>
        <translation>could not be sent from this device: the data is too large</translation>
    </message>
    <message>
        <source>本机发送失败</source>
        <translation>could not be sent from this device</translation>
    </message>
</context>
<context>
    <name>TakePictures</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。</source>
        <translation>The camera caught no picture. Check the camera&apos;s plug, then restart the program.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Save failed</translation>
    </message>
</context>
<context>
    <name>Title</name>
    <message>
        <source>门店信息</source>
        <translation>Store information</translation>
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
    <name>UserAgreement</name>
    <message>
        <source>用户协议</source>
        <translation>User agreement</translation>
    </message>
    <message>
        <source>一、适用范围
本协议适用于您在本设备上使用智能识别称重软件（以下简称“本软件”）。安装、打开或使用本软件，即表示您已阅读并同意本协议。

二、软件用途
本软件用于在零售称重场景中识别商品，并把您选中的商品交给收银系统或打印为标签。识别结果仅供参考，称重和计价以秤和收银系统为准，请在结算前核对商品与价格。

三、数据的使用
1. 本软件在本机保存商品资料、识别样本、设置和运行日志，用于识别和排查故障。
2. 除非您在设置中开启设备同步或云端功能，上述数据不会离开本机。
3. 开启设备同步时，识别样本只发送到您指定的同一局域网内的设备。
4. 开启云端功能时，仅上传完成该功能所需的数据，例如您选择上传的标签模板或图片。

四、用户体验计划
参与用户体验计划后，本软件可能统计功能的使用次数和识别的成功率，用于改进产品。统计数据不包含商品价格、交易记录或个人身份信息。您可以随时在设置中关闭。

五、您的责任
1. 请妥善保管设置密码，不要将其告知无关人员。
2. 请勿对本软件进行反向工程、修改或用于违法用途。
3. 因设置错误（例如条码格式、输出方式、秤的连接参数）导致的计价错误，请在使用前测试确认。

六、责任限制
在法律允许的范围内，因使用或无法使用本软件造成的间接损失，我们不承担责任。

七、协议的变更
本协议可能随软件更新而调整，调整后的内容在本窗口显示。继续使用本软件即视为接受调整后的协议。

八、联系我们
如对本协议有任何疑问，请联系为您安装本设备的服务商。</source>
        <translation>1. Scope
This agreement applies to your use of the recognition weighing software (the &quot;Software&quot;) on this device. By installing, opening or using the Software you confirm that you have read and accept this agreement.

2. What the Software is for
The Software recognises goods at a retail scale and passes the goods you pick to the POS system or prints them as a label. Recognition results are suggestions only; the scale and the POS system decide weight and price. Please check goods and prices before checkout.

3. Use of data
1. The Software keeps product data, recognition samples, settings and logs on this device, for recognition and for finding faults.
2. Unless you turn on device sync or a cloud feature in the settings, this data does not leave the device.
3. With device sync on, recognition samples are sent only to the devices on the same local network that you name.
4. With a cloud feature on, only the data that feature needs is uploaded, such as the label templates or pictures you choose to upload.

4. User experience program
If you join the user experience program, the Software may count how often features are used and how often recognition succeeds, to improve the product. These counts hold no prices, sales records or personal information. You can leave the program in the settings at any time.

5. Your responsibilities
1. Keep the settings password safe and do not tell it to anyone who does not need it.
2. Do not reverse engineer or modify the Software or use it unlawfully.
3. Pricing errors caused by wrong settings (such as the barcode format, the output method or the scale&apos;s connection) are yours to prevent: test your settings before use.

6. Limitation of liability
As far as the law allows, we are not liable for indirect losses caused by using or being unable to use the Software.

7. Changes
This agreement may change with updates of the Software; the changed text is shown in this window. Using the Software after a change means you accept the changed agreement.

8. Contact
If you have questions about this agreement, contact the service provider who installed this device.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>VoiceBroadcast</name>
    <message>
        <source>：单价 </source>
        <translation>: unit price </translation>
    </message>
    <message>
        <source>：总价 </source>
        <translation>: total </translation>
    </message>
    <message>
        <source>：重量 </source>
        <translation>: weight </translation>
    </message>
</context>
<context>
    <name>Waiting</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>正在学习</source>
        <translation>Learning</translation>
    </message>
</context>
<context>
    <name>YaloHttpThread</name>
    <message>
        <source>预学习失败：</source>
        <translation>Pre-learning failed:</translation>
    </message>
    <message>
        <source>参数为空</source>
        <translation>Nothing to learn</translation>
    </message>
    <message>
        <source>成功预学习商品数量：</source>
        <translation>Goods pre-learned:</translation>
    </message>
    <message>
        <source>识别服务拒绝了请求</source>
        <translation>The recognition service refused the request</translation>
    </message>
    <message>
        <source>识别服务未响应</source>
        <translation>The recognition service did not answer</translation>
    </message>
    <message>
        <source>识别服务未连接</source>
        <translation>The recognition service is not running</translation>
    </message>
    <message>
        <source>预学习成功</source>
        <translation>Pre-learning done</translation>
    </message>
</context>
<context>
    <name>YaloMessageBox</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>(5s)</source>
        <translation>(5s)</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>提示内容展示</source>
        <translation>Notice text</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>YaloSendInput</name>
    <message>
        <source>元</source>
        <translation>yuan</translation>
    </message>
    <message>
        <source>不支持累计</source>
        <translation>Not supported</translation>
    </message>
    <message>
        <source>条码过长，商品未输出</source>
        <translation>Barcode too long, product not sent</translation>
    </message>
    <message>
        <source>键盘输入程序不可用，商品未输出</source>
        <translation>Keyboard input program unavailable, product not sent</translation>
    </message>
    <message>
        <source>键盘输入程序未运行，商品未输出</source>
        <translation>Keyboard input program not running, product not sent</translation>
    </message>
    <message>
        <source>收银机未连接，商品未发送</source>
        <translation>POS not connected, product not sent</translation>
    </message>
    <message>
        <source>发送到收银机失败，商品未发送</source>
        <translation>Could not send to the POS, product not sent</translation>
    </message>
    <message>
        <source>键盘输入程序未响应，商品未输出</source>
        <translation>The keyboard-input program does not respond, product not sent</translation>
    </message>
</context>
</TS>
