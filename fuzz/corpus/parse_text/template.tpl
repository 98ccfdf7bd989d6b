/* Detection template: common file dialogs */
objectName=openSave;objectType=TEMPLATE;
WND {className='#32770';minWidth=300; // dialog frame
  CTRL{className='ToolbarWindow32';id=0x440;}tb;
  CTRL{className='Edit';id=0x47C;required=true;}edit;
} dlg;
priority=10;
